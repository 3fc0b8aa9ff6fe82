# Flags shared by every target of the tree.
add_compile_options(-Wall -Wextra)

if(QY_SANITIZE)
  string(REPLACE "," ";" _qy_san_list "${QY_SANITIZE}")
  set(QY_SAN_FLAGS "-fsanitize=${QY_SANITIZE}" -fno-omit-frame-pointer -g)
  if("undefined" IN_LIST _qy_san_list OR "address" IN_LIST _qy_san_list)
    list(APPEND QY_SAN_FLAGS -fno-sanitize-recover=all)
  endif()
  add_compile_options(${QY_SAN_FLAGS})
  add_link_options(${QY_SAN_FLAGS})
endif()

if(QY_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# Static cJSON built by scripts/fetch-cjson.sh; the shared Debian library serves
# builds that need not be static (tests, sanitizers, the RDMA tools). Only
# x86-64 deliverables read JSON, so the AArch64 build needs none.
if(QY_BUILD_X86_64_ONLY)
  set(QY_CJSON_STATIC_DIR ${CMAKE_SOURCE_DIR}/build/deps/cjson)
  find_package(cJSON QUIET)
  if(EXISTS ${QY_CJSON_STATIC_DIR}/lib/libcjson.a)
    add_library(qy_cjson_static STATIC IMPORTED GLOBAL)
    set_target_properties(qy_cjson_static PROPERTIES
      IMPORTED_LOCATION ${QY_CJSON_STATIC_DIR}/lib/libcjson.a
      INTERFACE_INCLUDE_DIRECTORIES ${QY_CJSON_STATIC_DIR}/include)
  endif()
  add_library(qy_cjson INTERFACE)
  if(QY_SANITIZE OR QY_FUZZ OR NOT TARGET qy_cjson_static)
    if(NOT cJSON_FOUND)
      message(FATAL_ERROR "cJSON not found: run scripts/setup.sh")
    endif()
    target_include_directories(qy_cjson INTERFACE ${CJSON_INCLUDE_DIRS})
    target_link_libraries(qy_cjson INTERFACE ${CJSON_LIBRARIES})
  else()
    target_link_libraries(qy_cjson INTERFACE qy_cjson_static)
  endif()
endif()

# qytool ships as one static program; sanitizer builds cannot link statically.
if(QY_SANITIZE OR QY_FUZZ)
  set(QY_STATIC_QYTOOL OFF)
else()
  set(QY_STATIC_QYTOOL ON)
endif()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# so a new area or test folder needs no edit of its parent.
macro(qy_add_subdirs)
  file(GLOB _qy_subdirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_qy_d ${_qy_subdirs})
    if(IS_DIRECTORY ${_qy_d} AND EXISTS ${_qy_d}/CMakeLists.txt)
      add_subdirectory(${_qy_d})
    endif()
  endforeach()
endmacro()
