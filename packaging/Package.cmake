# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package, made by CPack's DEB generator (scripts/package.sh runs it with a
# Release build installed under /usr).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quarvel maintainers")
set(CPACK_PACKAGE_CONTACT "Quarvel maintainers <maintainers@quarvel.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "information ticker at the edge of the screen")
# dpkg shows the first paragraph in lists; the rest says what comes with the package.
set(CPACK_PACKAGE_DESCRIPTION [=[
Quarvel shows a small borderless strip that stays on top at the right edge
of the screen, with a headline and one line of text scrolling from right to
left. A double-click opens the full view with headings, content lines with
prices, two exchange-rate lines and links that open in the web browser.

Everything it shows comes from one info file that its publisher keeps on a
web server, built into the program. The ticker downloads it shortly after
start and every 30 seconds while the machine is online, keeps the last good
copy and starts by itself at login unless that is turned off in its
Settings window.

The package also holds quarvel-info, which shows, checks, draws and fetches
an info file exactly as the ticker does, for the people who publish one.]=])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUARVEL_DEBIAN_REVISION}) # from packaging/changelog
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The libraries come from dpkg-shlibdeps; the fonts are what the strip's layout is measured
# with ("Arial" is drawn in Liberation Sans, "MS Sans Serif" in DejaVu Sans); links are
# opened with xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
