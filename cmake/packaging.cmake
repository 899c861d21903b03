# SPDX-License-Identifier: MIT
# Installation and the Debian packages (CPack's DEB generator, run from the
# build tree: scripts/package). Included from the top CMakeLists.txt.
#
# Two packages from one build, as CPack components: quiltkit-cli (component
# "cli": the command line, its manual page and completion, nothing of Qt) and
# quiltkit (component "gui": the desktop program and its desktop entry, icon
# and AppStream data; it depends on quiltkit-cli, whose completion script
# serves both programs). CPack rather than a debian/ directory: the packages
# are made from the tree the tests have already built and run, so what ships
# is what was tested, and the version is PROJECT_VERSION with no second place
# to keep in step. Each package has a -dbgsym companion with the debug
# information split off its stripped programs, as Debian's own builds have.
include(GNUInstallDirs)

set(QK_APP_ID io.github.quiltkit.quiltkit)             # desktop file, icon and AppStream id
set(QK_HOMEPAGE https://github.com/quiltkit/quiltkit)  # the project's home, for AppStream and the packages
set(QK_RELEASE_DATE 2026-12-15)                        # the date of the release PROJECT_VERSION names
set(QK_MAINTAINER "Quiltkit developers <quiltkit@users.noreply.github.com>") # the packages' maintainer
set(QK_DIST_DIR ${CMAKE_BINARY_DIR}/dist)              # generated pages and metadata
set(QK_COMPLETIONS_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions) # bash-completion's directory

# Manual pages: roff written by hand in docs/man, version and date filled in,
# compressed as Debian wants them (gzip -9n).
configure_file(${CMAKE_SOURCE_DIR}/docs/man/quiltkit-cli.1.in ${QK_DIST_DIR}/quiltkit-cli.1 @ONLY)
set(QK_DIST_FILES ${QK_DIST_DIR}/quiltkit-cli.1.gz)
if(QK_GUI)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/quiltkit.1.in ${QK_DIST_DIR}/quiltkit.1 @ONLY)
  list(APPEND QK_DIST_FILES ${QK_DIST_DIR}/quiltkit.1.gz)
endif()

# The Debian changelog of this native source package: one entry for the release.
execute_process(COMMAND date -u -R -d ${QK_RELEASE_DATE} OUTPUT_VARIABLE QK_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${QK_DIST_DIR}/changelog @ONLY)
list(APPEND QK_DIST_FILES ${QK_DIST_DIR}/changelog.gz)
foreach(compressed ${QK_DIST_FILES})
  string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
  add_custom_command(OUTPUT ${compressed} COMMAND gzip -9nkf ${plain} DEPENDS ${plain} VERBATIM)
endforeach()
# Built with the programs, so that an install works after building them alone.
add_custom_target(quiltkit_dist ALL DEPENDS ${QK_DIST_FILES})
add_dependencies(quiltkit-cli quiltkit_dist)

# qk_install_program(TARGET PACKAGE COMPONENT): installs a program stripped
# as Debian strips (unneeded symbols, the compiler's .comment and the .note
# section gone), and, in the component COMPONENT_dbgsym (package
# PACKAGE-dbgsym, left out of a plain install), its debug information where
# debuggers find it by the program's build ID.
function(qk_install_program target package component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-unneeded --remove-section=.comment
                                --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
                                COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT ${component})
  install(CODE "set(QK_PROGRAM \"$<TARGET_FILE:${target}>\")
                set(QK_OBJCOPY \"${CMAKE_OBJCOPY}\")
                set(QK_READELF \"${CMAKE_READELF}\")
                include(\"${CMAKE_SOURCE_DIR}/packaging/debug-symbols.cmake\")"
          COMPONENT ${component}_dbgsym EXCLUDE_FROM_ALL)
  # The debug package's documentation is its program's (as Debian's dbgsym packages have it).
  file(MAKE_DIRECTORY ${QK_DIST_DIR}/doc)
  file(CREATE_LINK ${package} ${QK_DIST_DIR}/doc/${package}-dbgsym SYMBOLIC)
  install(FILES ${QK_DIST_DIR}/doc/${package}-dbgsym DESTINATION ${CMAKE_INSTALL_DATADIR}/doc
          COMPONENT ${component}_dbgsym EXCLUDE_FROM_ALL)
  string(TOUPPER ${component}_dbgsym upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package}-dbgsym PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION debug PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${package} (= ${PROJECT_VERSION})" PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SHLIBDEPS OFF PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "debug symbols for ${package}" PARENT_SCOPE)
endfunction()

# qk_install_package_docs(PACKAGE COMPONENT): the copyright file and the
# changelog every Debian package carries in /usr/share/doc/PACKAGE.
function(qk_install_package_docs package component)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QK_DIST_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

# quiltkit-cli: the command line.
qk_install_program(quiltkit-cli quiltkit-cli cli)
install(FILES ${QK_DIST_DIR}/quiltkit-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
install(FILES ${CMAKE_SOURCE_DIR}/cli/quiltkit.bash-completion DESTINATION ${QK_COMPLETIONS_DIR}
        RENAME quiltkit-cli COMPONENT cli)
qk_install_package_docs(quiltkit-cli cli)

# quiltkit: the desktop program. Its completion is the command line's script
# under the program's name (the script knows both).
if(QK_GUI)
  add_dependencies(quiltkit quiltkit_dist)
  target_compile_definitions(quiltkit PRIVATE QK_APP_ID="${QK_APP_ID}")
  configure_file(${CMAKE_SOURCE_DIR}/app/resources/${QK_APP_ID}.metainfo.xml.in
                 ${QK_DIST_DIR}/${QK_APP_ID}.metainfo.xml @ONLY)
  file(MAKE_DIRECTORY ${QK_DIST_DIR}/completion)
  file(CREATE_LINK quiltkit-cli ${QK_DIST_DIR}/completion/quiltkit SYMBOLIC)
  qk_install_program(quiltkit quiltkit gui)
  install(FILES ${QK_DIST_DIR}/quiltkit.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
  install(FILES ${QK_DIST_DIR}/completion/quiltkit DESTINATION ${QK_COMPLETIONS_DIR} COMPONENT gui)
  install(FILES ${CMAKE_SOURCE_DIR}/app/resources/${QK_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
  install(FILES ${CMAKE_SOURCE_DIR}/app/resources/quiltkit.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QK_APP_ID}.svg COMPONENT gui)
  install(FILES ${QK_DIST_DIR}/${QK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT gui)
  qk_install_package_docs(quiltkit gui)
endif()

# The packages: dependencies from dpkg-shlibdeps, debug symbols split off.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiltkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QK_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli cli_dbgsym)
if(QK_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui gui_dbgsym)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SOURCE quiltkit)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME quiltkit-cli)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME quiltkit)
set(CPACK_COMPONENT_GUI_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Package descriptions: the synopsis, then the long description, which CPack
# puts in the control file's form (a line indented by a space shows as it
# stands; an empty line parts paragraphs).
foreach(component CLI GUI)
  file(READ ${CMAKE_SOURCE_DIR}/packaging/${CPACK_DEBIAN_${component}_PACKAGE_NAME}.description
       CPACK_DEBIAN_${component}_DESCRIPTION)
endforeach()
include(CPack)

# The package test: build the packages from this tree, unpack them, run and
# validate what they install, and ask lintian.
find_program(QK_DPKG_DEB dpkg-deb)
find_program(QK_LINTIAN lintian)
find_program(QK_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(QK_APPSTREAMCLI appstreamcli)
if(QK_GUI AND NOT QK_SANITIZE AND QK_DPKG_DEB AND QK_LINTIAN AND QK_DESKTOP_FILE_VALIDATE AND QK_APPSTREAMCLI)
  add_test(NAME package COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh
           ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${QK_APP_ID})
  set_tests_properties(package PROPERTIES TIMEOUT 600)
endif()
