# Installation and packages.
#
#   cmake --install BUILD --prefix P   P/bin/pelm, P/share/man/man1/pelm.1,
#                                      P/share/doc/pelm/{README.md,LICENSE}
#   cpack -G "DEB;TGZ"                 pelm_X.Y.Z_ARCH.deb, pelm-X.Y.Z-Linux.tar.gz
#   cpack -G ZIP (Windows build)       pelm-X.Y.Z-win64.zip: pelm.exe,
#                                      README.txt and LICENSE.txt (CRLF)
#
# scripts/package.sh builds all three into dist/.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS pelm RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/doc/windows-readme.txt.in
                 ${PROJECT_BINARY_DIR}/package/README.txt @ONLY NEWLINE_STYLE CRLF)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE PELM_LICENSE_TEXT)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/package/LICENSE.txt CONTENT "${PELM_LICENSE_TEXT}"
       @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/package/README.txt ${PROJECT_BINARY_DIR}/package/LICENSE.txt
          DESTINATION .)
else()
  install(TARGETS pelm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${PROJECT_SOURCE_DIR}/doc/pelm.1.in ${PROJECT_BINARY_DIR}/package/pelm.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/pelm.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME pelm)
set(CPACK_PACKAGE_VENDOR "the pelm developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "corrects published ground permittivity and conductivity for the loss ratio")
set(CPACK_PACKAGE_DESCRIPTION
    "pelm divides a relative permittivity and a conductivity (mS/m) reported for a frequency (MHz) each by 1 + x^2, x being the ground's loss ratio. It runs as a small console calculator in a terminal and as a batch tool on redirected streams.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME pelm-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME pelm-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the pelm developers <pelm@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  # The shared libraries pelm links (libc6, libstdc++6, libgcc-s1), found
  # by dpkg-shlibdeps (package dpkg-dev) with their minimum versions.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
