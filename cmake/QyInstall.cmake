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
# into an NP SDK application with the SDK core.
function(qy_deliver_np_module target)
  cmake_parse_arguments(M "" "" "HEADERS" ${ARGN})
  install(TARGETS ${target} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/dpp COMPONENT np_modules)
  if(M_HEADERS)
    install(FILES ${M_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dpp COMPONENT np_modules)
  endif()
endfunction()

# qy_deliver_kernel_module(<name> <arch> <file>)
# A kernel module built by Kbuild: installed under its own folder, one per
# architecture. The file may be missing (no header tree on this machine);
# then nothing is installed for that architecture.
function(qy_deliver_kernel_module name arch file)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/${name}/${arch} COMPONENT kernel_modules
          OPTIONAL)
endfunction()
