# Cross build for the card's AArch64 side with Debian's cross toolchain.
# Programs run under qemu-user with the cross C library as their root, so
# CTest and GoogleTest's discovery run the test programs as on the card.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries the RDMA programs link against are unpacked here by
# scripts/setup.d/aarch64.sh; the cross C library lives in /usr/aarch64-linux-gnu.
get_filename_component(_qy_top ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(QY_AARCH64_ROOT ${_qy_top}/build/aarch64/root CACHE PATH "unpacked arm64 libraries")
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${QY_AARCH64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

find_program(QY_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QY_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)

# libibverbs' own dependencies (libnl) are found beside it at link time only.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${QY_AARCH64_ROOT}/lib/aarch64-linux-gnu:${QY_AARCH64_ROOT}/usr/lib/aarch64-linux-gnu")
