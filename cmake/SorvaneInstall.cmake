# Where an installation puts things. Everything the application ships lives in one folder per version,
# so that an update can put a whole new version beside the old one and switch to it in one step:
#
#   <prefix>/lib/sorvane/<version>/     programs, "release.json", resources/ (the worker "app.bundle", data)
#   <prefix>/lib/sorvane/current        link to the version in use
#   <prefix>/bin/<program>              links through "current"
#
# `make install-user` installs into ~/.local, an installation the user owns and the application updates;
# one in /usr or /usr/local belongs to the system and is never changed by the application.
set(SORVANE_INSTALL_ROOT lib/sorvane)
set(SORVANE_APP_INSTALL_DIR ${SORVANE_INSTALL_ROOT}/${PROJECT_VERSION})
set(SORVANE_APP_RESOURCE_INSTALL_DIR ${SORVANE_APP_INSTALL_DIR}/resources)

# sorvane_install_program(<target> [LINK]) installs a program into the version folder; LINK also puts a
# link to it in <prefix>/bin.
function(sorvane_install_program target)
  cmake_parse_arguments(P "LINK" "" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${SORVANE_APP_INSTALL_DIR})
  if(P_LINK)
    set_property(GLOBAL APPEND PROPERTY SORVANE_BIN_LINK_TARGETS ${target})
  endif()
endfunction()

# sorvane_install_resource(<target> <name>) installs the file a target builds into the version folder's
# resources under another name (the worker as "app.bundle").
function(sorvane_install_resource target name)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${SORVANE_APP_RESOURCE_INSTALL_DIR} RENAME ${name})
  # install(PROGRAMS) is not stripped by `--strip` (or a package's stripping) as a program is: done here.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\"
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SORVANE_APP_RESOURCE_INSTALL_DIR}/${name}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ")
endfunction()

# sorvane_install_finish() comes after every other install rule: it adds "release.json" (which version,
# build, edition and processor the folder holds; an update checks it against the feed), then points
# "current" at this version and makes the links in bin.
function(sorvane_install_finish)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/release.json.in ${CMAKE_BINARY_DIR}/release.json @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/release.json DESTINATION ${SORVANE_APP_INSTALL_DIR})
  get_property(targets GLOBAL PROPERTY SORVANE_BIN_LINK_TARGETS)
  set(names)
  foreach(target ${targets})
    list(APPEND names "$<TARGET_FILE_NAME:${target}>")
  endforeach()
  install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(root \"\${prefix}/${SORVANE_INSTALL_ROOT}\")
    file(REMOVE \"\${root}/.current.new\")
    file(CREATE_LINK \"${PROJECT_VERSION}\" \"\${root}/.current.new\" SYMBOLIC)
    file(RENAME \"\${root}/.current.new\" \"\${root}/current\")
    message(STATUS \"Current: \${root}/current -> ${PROJECT_VERSION}\")
    file(MAKE_DIRECTORY \"\${prefix}/bin\")
    foreach(name ${names})
      file(REMOVE \"\${prefix}/bin/\${name}\")
      file(CREATE_LINK \"../${SORVANE_INSTALL_ROOT}/current/\${name}\" \"\${prefix}/bin/\${name}\" SYMBOLIC)
      message(STATUS \"Link: \${prefix}/bin/\${name}\")
    endforeach()
  ")
endfunction()

# sorvane_install_manual(<page>) installs a manual page (troff, "name.<section>.in", where @PROJECT_VERSION@
# and @SORVANE_RELEASE_DATE@ name this version and its date in the changelog) compressed, where man looks
# for it: <prefix>/share/man/man<section>/.
find_program(SORVANE_GZIP gzip REQUIRED)
function(sorvane_install_manual page)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(text ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
  set(packed ${text}.gz)
  configure_file(${page} ${text} @ONLY)
  # -n: no name or time stamp inside, so the same page packs to the same bytes.
  add_custom_command(OUTPUT ${packed}
    COMMAND ${SORVANE_GZIP} -9nc ${text} > ${packed}
    DEPENDS ${text}
    COMMENT "Packing the manual page ${name}")
  add_custom_target(manual_${name} ALL DEPENDS ${packed})
  install(FILES ${packed} DESTINATION share/man/man${section})
endfunction()
