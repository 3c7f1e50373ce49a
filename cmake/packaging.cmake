# A Debian package of both programs and their manual pages:
#   cmake --build build && cd build && cpack -G DEB
# The package installs under /usr; its library dependencies are read off the
# binaries by dpkg-shlibdeps when that is there (package dpkg-dev).
set(CPACK_PACKAGE_NAME lptdemo)
set(CPACK_PACKAGE_VENDOR "lptdemo")
set(CPACK_PACKAGE_CONTACT "lptdemo maintainers <lptdemo@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "LCD and DS1620 thermometer on a PC printer port: thermopanel and marquee")
set(CPACK_PACKAGE_DESCRIPTION
    "Two console programs for an add-on board on a PC printer port that carries a
two-line HD44780 LCD module and a DS1620 thermometer and thermostat.
thermopanel shows the temperature and the thermostat trip points on the LCD
and sets them; marquee shows a text on the LCD and scrolls it. They reach the
port through the kernel's ppdev driver, direct port I/O, or a simulated board
built into the programs (LPT_BACKEND=sim). lptcheck checks a logic analyser's
VCD capture of a real board's wires against the same models and rules.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(LPTDEMO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LPTDEMO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1 (>= 3.0)")
endif()

include(CPack)
