# Install and link rules of the deliverables. Every deliverable's CMakeLists
# calls one of these helpers, so `cmake --install` puts it where a user
# expects it (see docs/install.md).
include(GNUInstallDirs)

# qy_deliver_program(<target>)
# A program users run: installed into bin. It finds shared libraries by
# soname through the system's own search path only, never through a path
# into this build tree: on a host with the card maker's libjrdma.so.1 our
# stand-in must never be loaded in its place. So the program carries no
# RUNPATH, in the build tree either; tests that run it name the stand-in's
# folder in their environment (QY_STANDIN_LIBRARY_PATH).
function(qy_deliver_program target)
  set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endfunction()

# qy_deliver_np_module(<target> HEADERS <header> ...)
# An NP SDK module: its static archive and its public headers, for linking
# into an NP SDK application with the SDK core. The archive installed is the
# build's archive packed (cmake/np_module_pack.cmake): one object whose only
# global names are the ones the public headers declare. The build tree keeps
# the plain archive, whose internals the tests reach.
set(QY_NP_PACK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/np_module_pack.cmake)
function(qy_deliver_np_module target)
  cmake_parse_arguments(M "" "" "HEADERS" ${ARGN})
  if(NOT M_HEADERS)
    message(FATAL_ERROR "qy_deliver_np_module(${target}): an NP module offers its names through its headers")
  endif()
  set(headers "")
  foreach(h ${M_HEADERS})
    get_filename_component(h ${h} ABSOLUTE)
    list(APPEND headers ${h})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/deliver/lib${target}.a)
  set(args ${CMAKE_CURRENT_BINARY_DIR}/deliver/${target}.pack.cmake)
  file(GENERATE OUTPUT ${args} CONTENT
"set(CC [[${CMAKE_C_COMPILER}]])
set(LD [[${CMAKE_LINKER}]])
set(OBJCOPY [[${CMAKE_OBJCOPY}]])
set(AR [[${CMAKE_AR}]])
set(ARCHIVE [[$<TARGET_FILE:${target}>]])
set(OUT [[${out}]])
set(HEADERS [[${headers}]])
set(INCLUDES [[$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>]])
")
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DARGS=${args} -P ${QY_NP_PACK_SCRIPT}
                     DEPENDS ${target} ${headers} ${QY_NP_PACK_SCRIPT} ${args}
                     COMMENT "Packing the delivered archive of ${target}" VERBATIM)
  add_custom_target(${target}_deliver ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_LIBDIR}/dpp COMPONENT np_modules)
  install(FILES ${M_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dpp COMPONENT np_modules)
  set_property(GLOBAL APPEND PROPERTY QY_NP_MODULES ${target})
  set_property(GLOBAL PROPERTY QY_NP_MODULE_HEADERS_${target} ${headers})
endfunction()

# qy_deliver_kernel_module(<name> <arch> <file>)
# A kernel module built by Kbuild: installed under its own folder, one per
# architecture. The file may be missing (no header tree on this machine);
# then nothing is installed for that architecture.
function(qy_deliver_kernel_module name arch file)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/${name}/${arch} COMPONENT kernel_modules
          OPTIONAL)
endfunction()
