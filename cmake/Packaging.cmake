# SPDX-License-Identifier: GPL-3.0-or-later
# A Debian package of the installed tree: cpack -G DEB, with its dependencies computed from the
# binaries' shared libraries (dpkg-shlibdeps) and the files a Debian package carries besides
# them (copyright, a compressed changelog).
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrel developers")
set(CPACK_PACKAGE_CONTACT "The Kestrel developers <kestrel@kestrel-analyser.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audio spectrum analyser")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Kestrel shows the frequency spectrum of the sound arriving at an audio input,\n"
  "live: a spectrograph with a long-time average, scrolling colour spectrograms,\n"
  "peak-level bars with clip lamps, and rulers. It records any input the\n"
  "PulseAudio (or PipeWire) server offers, monitors of the outputs included, and\n"
  "analyses half-overlapped blocks with an exact fixed-point FFT. kestrel-analyze\n"
  "and kestrel-snapshot run the same engine over audio files.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrel-analyser.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's captions are laid out for the Liberation faces: with another face they clip. The
# libraries' dependencies are added to this by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# The Mixer command's stand-ins run these when they are there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pavucontrol | pwvucontrol, alsa-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
# GPL-3.0-or-later (LICENSE); a Debian package states it in /usr/share/doc/kestrel/copyright.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# /usr/share/doc/kestrel: the copyright and the changelog, compressed as Debian wants them.
set(docdir ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${docdir})
configure_file(${PROJECT_SOURCE_DIR}/data/copyright ${docdir}/copyright COPYONLY)
add_custom_command(OUTPUT ${docdir}/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${docdir}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog)
add_custom_target(kestrel_package_docs ALL DEPENDS ${docdir}/changelog.gz)
install(FILES ${docdir}/copyright ${docdir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrel)

include(CPack)
