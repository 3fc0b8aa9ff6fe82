# Makes the archive of an NP module that is delivered: the module's objects
# linked into one relocatable object in which only the names its public
# headers declare stay global. Helpers shared between the module's sources,
# template and inline code and module state not offered by the headers become
# local, so an application's own names never meet them.
#
#   cmake -DARGS=<file> -P np_module_pack.cmake
# The file (written at generate time) sets CC, LD, OBJCOPY, AR, ARCHIVE, OUT,
# HEADERS (public headers) and INCLUDES (directories the headers need).
cmake_minimum_required(VERSION 3.20)
include(${ARGS})

set(work ${OUT}.pack)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# The names the headers offer: their functions as the C compiler sees them
# (-aux-info lists every prototype with the file that declares it), and the
# objects they declare extern.
set(src "")
set(own "")
foreach(h ${HEADERS})
  string(APPEND src "#include \"${h}\"\n")
  get_filename_component(base ${h} NAME)
  list(APPEND own ${base})
endforeach()
file(WRITE ${work}/headers.c "${src}")
set(inc "")
foreach(d ${INCLUDES})
  list(APPEND inc -I${d})
endforeach()
execute_process(COMMAND ${CC} -std=c11 -fsyntax-only -aux-info ${work}/aux.txt ${inc} ${work}/headers.c
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the public headers of ${ARCHIVE} do not compile as C")
endif()
file(STRINGS ${work}/aux.txt protos)
set(keep "")
foreach(line ${protos})
  if(line MATCHES "^/\\* ([^:]+):[0-9]+:[A-Z]+ \\*/ .*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*) \\(")
    set(name ${CMAKE_MATCH_2})
    get_filename_component(base ${CMAKE_MATCH_1} NAME)
    if(base IN_LIST own)
      list(APPEND keep ${name})
    endif()
  endif()
endforeach()
foreach(h ${HEADERS})
  file(STRINGS ${h} decls REGEX "^extern [^(]*;")
  foreach(d ${decls})
    if(d MATCHES "([A-Za-z_][A-Za-z0-9_]*)(\\[[^;]*\\])*;$")
      list(APPEND keep ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES keep)
if(NOT keep)
  message(FATAL_ERROR "the public headers of ${ARCHIVE} offer nothing")
endif()
list(JOIN keep "\n" keep_text)
file(WRITE ${work}/keep.txt "${keep_text}\n")

get_filename_component(stem ${OUT} NAME_WE)
# Groups of inline and template code become plain sections first: a group
# whose symbols turn local must never be merged with another module's copy.
execute_process(COMMAND ${LD} -r --force-group-allocation --whole-archive ${ARCHIVE} -o ${work}/${stem}.o
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${LD} -r failed for ${ARCHIVE}")
endif()
execute_process(COMMAND ${OBJCOPY} --keep-global-symbols=${work}/keep.txt ${work}/${stem}.o RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} failed for ${ARCHIVE}")
endif()
file(REMOVE ${OUT})
execute_process(COMMAND ${AR} rcs ${OUT} ${work}/${stem}.o RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${AR} failed for ${OUT}")
endif()
file(REMOVE_RECURSE ${work})
