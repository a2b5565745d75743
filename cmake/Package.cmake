# `make package`: a Debian package of what `cmake --install` installs, under /usr.
# Its library dependencies come from the programs' own links (dpkg-shlibdeps); the rest are
# what the editor loads at run time: the IPA fonts that stand in for the card fonts, Qt's
# Japanese translations of its own dialogs, and Qt's SVG plug-ins that draw the window icon.
set(KARTELO_MAINTAINER "Kartelo developers <kartelo@example.org>" CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kartelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the card sets of a message board card game")
set(CPACK_PACKAGE_DESCRIPTION "Kartelo builds and changes card sets: card kinds, the cards of each kind
with their names, pictures, six ability values, three attributes and a
message, and the set's card back and card mask pictures, with a live
preview of the current card.
.
It comes with kartelo-cli, which checks card set files, dumps them to
JSON, builds them from JSON and renders their cards without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KARTELO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, libqt6svg6, qt6-image-formats-plugins")
include(CPack)
