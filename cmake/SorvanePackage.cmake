# The Debian package of `make package` (sorvane_<version>_<arch>.deb), made by CPack from the install
# rules every other installation uses, with the system prefix /usr. The libraries it links are found by
# dpkg-shlibdeps in the binaries; what it loads or reads at run time without linking (Qt's QML modules and
# image plugins, fonts, the speech model, dictionaries, word lists) is named here. It has no maintainer
# scripts: installing, upgrading and removing it only place and remove its own files, never a user's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VENDOR "The Sorvane developers")
set(CPACK_PACKAGE_CONTACT "${SORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "private, on-device dictation into any text field")
# Lines of at most 80 columns, as a package description wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Hold the dictation key anywhere, speak, and release: Sorvane types what you\n"
  "said into the text field that has the focus, in any program. Recognition runs\n"
  "on this computer; audio never leaves it.\n"
  "Hesitations and spoken self-corrections are removed, enumerations become lists\n"
  "and emoji names emoji, the personal dictionary, snippets and learned\n"
  "corrections are applied, and capitals and punctuation follow the tone chosen\n"
  "for each kind of program.")
# The install rules write the desktop entry with CMAKE_INSTALL_PREFIX in it: installed under DESTDIR, the
# prefix is /usr itself, not the packing folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://sorvane.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS
  # the views: QML modules and the SVG plugins of the icons
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qt-labs-platform libqt6svg6
  # the text of the interface and of the emoji
  fonts-dejavu-core fonts-noto-color-emoji
  # the reference speech model
  pocketsphinx-en-us
  # the language stand-ins: dictionaries, WordNet, the word list
  hunspell-en-us hunspell-de-de hunspell-fr wordnet-base wamerican)
# Inter: the interface's family where the desktop names no font (without it, the generic sans-serif).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "at-spi2-core, pulseaudio | pipewire-pulse, qt6-qpa-plugins, fonts-inter")
# The autopilot speaks its test sentence with one of these.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "flite | espeak-ng")
include(CPack)
