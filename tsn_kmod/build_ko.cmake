# Builds tsn_kmod.ko with Kbuild in a copy of the sources, so the source tree
# stays clean.  Run as a test:
#   cmake -DSRC=<tsn_kmod dir> -DWORK=<empty work dir> -DARCH=amd64|arm64
#         [-DARM64_ROOT=<where the arm64 header package was unpacked>] -P build_ko.cmake
# Header trees are found by glob, never from the running kernel's release.
# Where headers or compilers are missing the build is skipped with a message.
cmake_minimum_required(VERSION 3.25)

function(skip why)
  message(STATUS "tsn_kmod.ko build skipped (${ARCH}): ${why}")
  return()
endfunction()

find_program(MAKE_PROG make)
if(NOT MAKE_PROG)
  skip("make is not installed; run scripts/setup.sh")
  return()
endif()

set(make_args)
if(ARCH STREQUAL "amd64")
  file(GLOB kdirs LIST_DIRECTORIES true /usr/src/linux-headers-*-amd64)
  set(elf_machine "3e00")
elseif(ARCH STREQUAL "arm64")
  file(GLOB kdirs LIST_DIRECTORIES true ${ARM64_ROOT}/usr/src/linux-headers-*-arm64)
  find_program(CROSS_GCC aarch64-linux-gnu-gcc)
  if(NOT CROSS_GCC)
    skip("aarch64-linux-gnu-gcc is not installed; run scripts/setup.sh")
    return()
  endif()
  list(APPEND make_args ARCH=arm64 CROSS_COMPILE=aarch64-linux-gnu-)
  set(elf_machine "b700")
else()
  message(FATAL_ERROR "ARCH must be amd64 or arm64, not '${ARCH}'")
endif()

# Releases sort by version (6.1.0-10 after 6.1.0-9): the last one is the newest,
# the same tree the arm64 headers were fetched to match.
list(SORT kdirs COMPARE NATURAL)
set(kdir "")
foreach(d IN LISTS kdirs)
  if(EXISTS ${d}/Makefile)
    set(kdir ${d})
  endif()
endforeach()
if(NOT kdir)
  skip("no kernel header tree found; run scripts/setup.sh")
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB sources ${SRC}/*.c ${SRC}/*.h)
file(COPY ${sources} ${SRC}/Kbuild ${SRC}/Makefile DESTINATION ${WORK})

message(STATUS "building tsn_kmod.ko for ${ARCH} against ${kdir}")
execute_process(COMMAND ${MAKE_PROG} -C ${WORK} KDIR=${kdir} ${make_args}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tsn_kmod.ko build failed for ${ARCH} (${rc})")
endif()
if(NOT EXISTS ${WORK}/tsn_kmod.ko)
  message(FATAL_ERROR "Kbuild finished without producing tsn_kmod.ko")
endif()
# e_machine (ELF offset 18, little-endian) tells which architecture was built.
file(READ ${WORK}/tsn_kmod.ko head LIMIT 2 OFFSET 18 HEX)
if(NOT head STREQUAL elf_machine)
  message(FATAL_ERROR "tsn_kmod.ko has ELF machine ${head}, expected ${elf_machine}")
endif()
message(STATUS "built ${WORK}/tsn_kmod.ko")
