# SPDX-License-Identifier: MIT
# A Debian package of both programs and their manual pages:
#   cmake --build build && cd build && cpack -G DEB
# The package installs under /usr; its library dependencies are read off the
# binaries by dpkg-shlibdeps when that is there (package dpkg-dev). Beside the
# programs and pages it carries what Debian asks of every package, in
# /usr/share/doc/lptdemo: the machine-readable copyright and the changelog.

# The Maintainer field and the changelog's signature: whoever builds the
# package for others sets it (-DLPTDEMO_MAINTAINER="Name <address>"); by
# default the Debian packager's own DEBFULLNAME and DEBEMAIL, as dch takes them.
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "The lptdemo developers <lptdemo-devel@lptdemo.org>")
endif()
set(LPTDEMO_MAINTAINER "${maintainer_default}"
    CACHE STRING "The Debian package's maintainer, as Name <address>")
set(LPTDEMO_DEB_VERSION ${PROJECT_VERSION}-1)  # upstream version, package revision 1

configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
          > ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# lintian's one warning that does not apply to a package outside the archive.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME lptdemo)

# The systemd units, installed but not enabled (no preset, no link made):
# thermopanel --monitor as thermopanel-monitor.service and a text on the LCD
# as marquee@NAME.service. Their ExecStart names the programs where this
# install puts them (/usr/bin in the package).
foreach(unit thermopanel-monitor.service marquee@.service)
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/packaging/${unit}\" text)
    string(REPLACE \"/usr/bin/\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\" text \"\${text}\")
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
    message(STATUS \"Installing: \${dir}/${unit}\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(WRITE \"\${dir}/${unit}\" \"\${text}\")
    file(CHMOD \"\${dir}/${unit}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
endforeach()
# The groups the units name, made by systemd-sysusers (at boot, and by the
# package's postinst) where they are missing.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lptdemo.sysusers
        DESTINATION lib/sysusers.d RENAME lptdemo.conf)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PACKAGE_NAME lptdemo)
set(CPACK_PACKAGE_VENDOR "The lptdemo developers")
set(CPACK_PACKAGE_CONTACT "${LPTDEMO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LPTDEMO_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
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
