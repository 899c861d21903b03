# SPDX-License-Identifier: MIT
# Installation and the Debian package (CPack's DEB generator, run from the
# build tree: scripts/package). CPack rather than a debian/ directory: the
# package is made from the tree the tests have already built, and its version
# is PROJECT_VERSION with no changelog to keep in step. Included from the top
# CMakeLists.txt.
include(GNUInstallDirs)

set(QK_APP_ID io.github.quiltkit.Quiltkit)             # desktop file, icon and AppStream id
set(QK_HOMEPAGE https://github.com/quiltkit/quiltkit)  # the project's home, for AppStream and the package
set(QK_RELEASE_DATE 2026-12-15)                        # the date of the release PROJECT_VERSION names
set(QK_MAINTAINER "Quiltkit developers <quiltkit@users.noreply.github.com>") # the package's maintainer
set(QK_DIST_DIR ${CMAKE_BINARY_DIR}/dist)              # generated pages and metadata

# Manual pages: roff written by hand in docs/man, version and date filled in,
# compressed as Debian wants them (gzip -9n).
set(QK_MANUAL_PAGES quiltkit-cli)
if(QK_GUI)
  list(APPEND QK_MANUAL_PAGES quiltkit)
endif()
set(QK_DIST_FILES "")
foreach(page ${QK_MANUAL_PAGES})
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${QK_DIST_DIR}/${page}.1 @ONLY)
  list(APPEND QK_DIST_FILES ${QK_DIST_DIR}/${page}.1.gz)
endforeach()

# The Debian changelog of this native package: one entry for the release.
execute_process(COMMAND date -u -R -d ${QK_RELEASE_DATE} OUTPUT_VARIABLE QK_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${QK_DIST_DIR}/changelog @ONLY)
list(APPEND QK_DIST_FILES ${QK_DIST_DIR}/changelog.gz)
foreach(compressed ${QK_DIST_FILES})
  string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
  add_custom_command(OUTPUT ${compressed} COMMAND gzip -9nkf ${plain} DEPENDS ${plain} VERBATIM)
endforeach()
add_custom_target(quiltkit_dist ALL DEPENDS ${QK_DIST_FILES})

install(TARGETS quiltkit-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(page ${QK_MANUAL_PAGES})
  install(FILES ${QK_DIST_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/cli/quiltkit.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${page})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QK_DIST_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quiltkit)

if(QK_GUI)
  target_compile_definitions(quiltkit PRIVATE QK_APP_ID="${QK_APP_ID}")
  configure_file(${CMAKE_SOURCE_DIR}/app/resources/${QK_APP_ID}.metainfo.xml.in
                 ${QK_DIST_DIR}/${QK_APP_ID}.metainfo.xml @ONLY)
  install(TARGETS quiltkit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/app/resources/${QK_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/app/resources/quiltkit.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QK_APP_ID}.svg)
  install(FILES ${QK_DIST_DIR}/${QK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The package: dependencies from dpkg-shlibdeps, binaries stripped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiltkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lossless crop and join of JPEG images")
set(CPACK_PACKAGE_DESCRIPTION
    "Quiltkit works on JPEG files at the level of their DCT blocks: it crops a\n"
    "frame out of an image, drops logo and legend images into its corners and\n"
    "joins frames from several images into one grid image, without decoding\n"
    "and encoding them again. It has its own JPEG codec.\n"
    "\n"
    "The package holds the desktop program quiltkit and the command-line tool\n"
    "quiltkit-cli.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QK_HOMEPAGE})
include(CPack)

# The package test: build the package from this tree, unpack it, run and validate what it installs.
find_program(QK_DPKG_DEB dpkg-deb)
find_program(QK_LINTIAN lintian)
find_program(QK_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(QK_APPSTREAMCLI appstreamcli)
if(QK_GUI AND NOT QK_SANITIZE AND QK_DPKG_DEB AND QK_LINTIAN AND QK_DESKTOP_FILE_VALIDATE AND QK_APPSTREAMCLI)
  add_test(NAME package COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh
           ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${QK_APP_ID})
  set_tests_properties(package PROPERTIES TIMEOUT 600)
endif()
