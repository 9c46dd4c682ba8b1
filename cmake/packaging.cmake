# Installation and packages.
#
#   cmake --install BUILD --prefix P   P/bin/pelm, P/share/man/man1/pelm.1.gz,
#                                      P/share/doc/pelm/{README.md,LICENSE,
#                                      copyright,changelog.gz}
#   cpack -G "DEB;TGZ"                 pelm_X.Y.Z_ARCH.deb, pelm-X.Y.Z-Linux.tar.gz
#   cpack -G ZIP (Windows build)       pelm-X.Y.Z-win64.zip: pelm.exe,
#                                      README.txt and LICENSE.txt (CRLF)
#
# The README installed is the user's (doc/user-readme.md), not the
# developers' at the top of the tree. The documents are laid out as Debian
# has them, for every Linux install: the man page and the changelog
# compressed with gzip -9n (no name, no time stamp), and copyright in the
# machine-readable format with the licence's text. The package is Debian's
# kind "native" (its version has no Debian revision: the project packs
# itself), so its changelog, in Debian's format, is changelog.gz; a
# changelog.Debian.gz belongs to a revision "-R" of someone else's
# release. scripts/package.sh builds all three packages into dist/.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS pelm RUNTIME DESTINATION .)
  # The title's underline is as long as the title, whatever the version.
  set(PELM_README_TITLE "pelm ${PROJECT_VERSION} for Windows (64-bit)")
  string(LENGTH "${PELM_README_TITLE}" title_length)
  string(REPEAT "=" ${title_length} PELM_README_UNDERLINE)
  configure_file(${PROJECT_SOURCE_DIR}/doc/windows-readme.txt.in
                 ${PROJECT_BINARY_DIR}/package/README.txt @ONLY NEWLINE_STYLE CRLF)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE PELM_LICENSE_TEXT)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/package/LICENSE.txt CONTENT "${PELM_LICENSE_TEXT}"
       @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/package/README.txt ${PROJECT_BINARY_DIR}/package/LICENSE.txt
          DESTINATION .)
else()
  install(TARGETS pelm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(package_docs ${PROJECT_BINARY_DIR}/package)
  configure_file(${PROJECT_SOURCE_DIR}/doc/pelm.1.in ${package_docs}/pelm.1 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/doc/changelog ${package_docs}/changelog COPYONLY)
  # copyright: the licence's text below its "Copyright" line, as the
  # format's continuation lines (each indented, an empty one as " .").
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
  set(PELM_COPYRIGHT "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n+" "" license "${license}")
  string(STRIP "${license}" license)
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " PELM_LICENSE_BODY " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/doc/copyright.in ${package_docs}/copyright @ONLY)
  find_program(PELM_GZIP gzip)
  if(NOT PELM_GZIP)
    message(FATAL_ERROR "installing pelm needs gzip, for the man page and the changelog")
  endif()
  foreach(document pelm.1 changelog)
    execute_process(COMMAND ${PELM_GZIP} -9nc ${package_docs}/${document}
                    OUTPUT_FILE ${package_docs}/${document}.gz COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${package_docs}/pelm.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/user-readme.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME README.md)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${package_docs}/copyright
                ${package_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME pelm)
set(CPACK_PACKAGE_VENDOR "the pelm developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "corrects published ground permittivity and conductivity for the loss ratio")
# In lines of Debian's length (at most 80 columns, each indented one).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "pelm divides a relative permittivity and a conductivity (mS/m) reported\n"
       "for a frequency (MHz) each by 1 + x^2, x being the ground's loss ratio.\n"
       "It runs as a small console calculator in a terminal and as a batch tool\n"
       "on redirected streams.")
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
