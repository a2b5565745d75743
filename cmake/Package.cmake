# `make package`: a Debian package of what `cmake --install` installs, under /usr.
# Its library dependencies come from the programs' own links (dpkg-shlibdeps: Qt Charts among
# them); the rest are what the editor loads at run time and links to nothing: the IPA fonts
# that stand in for the card fonts, Qt's Japanese translations of its own dialogs, Qt's SVG
# plug-ins that draw the window icon and its image format plug-ins that read WebP. A library
# named here as well as linked would be named twice in Depends.
set(KARTELO_PACKAGE_MAINTAINER "Kartelo developers <maintainers@kartelo.org>" CACHE STRING "Maintainer named in the Debian package")

# The licence and the history of changes, where Debian keeps them for every package.
set(KARTELO_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kartelo)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(kartelo_changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION ${KARTELO_DOCDIR})
# What lintian reports of the package that is no fault of it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME kartelo)

# A stripped install (the package's) also drops the compiler's notes, as Debian's own
# packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program kartelo kartelo-cli)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kartelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card set editor for a message board card game")
set(CPACK_PACKAGE_DESCRIPTION "Kartelo builds and changes the card sets of a card game whose cards
caricature the posters of anonymous Japanese message boards: card kinds,
the cards of each kind with their names, pictures (BMP, PNG, JPEG, GIF or
WebP), six ability values, three attributes and a message, and the set's
card back and card mask pictures. It shows a live preview of the current
card, edits several cards at once, cuts, copies and pastes cards and kinds
between sets, finds and sorts cards, charts the set's statistics, undoes
every change and keeps a recovery copy of unsaved changes.
.
kartelo-cli works on card set files without a display: it checks them,
dumps them to JSON, CSV sheets or workbooks and builds them back, renders
their cards, lays them out in deck sheets, prints them to print-and-play
PDF files, counts their statistics, compares and merges sets and draws the
file manager's thumbnails.
.
Example sets are in /usr/share/kartelo/examples.")
set(CPACK_PACKAGE_HOMEPAGE_URL "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KARTELO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, libqt6svg6, qt6-image-formats-plugins")
# Qt's Wayland plug-in: with it the editor runs as a native client of a Wayland desktop; without
# it, through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
