# The Debian package of the release build (scripts/package): what `cmake --install` puts in place, at the
# prefix the desktop and D-Bus service files name in their Exec lines.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane maintainers <maintainers@corvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Local writing assistant for a language you are learning")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Select text in any application and ask to correct, translate or rephrase it: a
language model running on this computer answers in a floating panel, explains each mistake and turns
mistakes into spaced-repetition reviews. No text leaves the computer.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Beyond the libraries the executable links: the desktop file's actions call gdbus, and the interface is
# set in Inter with Noto's colour emoji. The accessibility bus reads other applications' selections.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libglib2.0-bin, fonts-inter, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "at-spi2-core, sound-theme-freedesktop")
# The package builds only what it installs (scripts/package names those targets), not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
