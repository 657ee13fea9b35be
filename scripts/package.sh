#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package of Quarvel: installs what it needs with apt-get, makes a Release
# build whose info address is URL (by default the build's own default, QUARVEL_INFO_URL in
# CMakeLists.txt), installed under /usr, and packs it with CPack's DEB generator: library
# dependencies from dpkg-shlibdeps, stripped programs, Debian's hardening flags. The last
# line it prints is the path of the package.
#
#   scripts/package.sh [--url URL]
#
# The build stays in build-package/ (or QUARVEL_PACKAGE_BUILD, a folder of its own for the
# package of another Debian release), so that the next package is built faster.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "Usage: scripts/package.sh [--url URL]"; }
url=""
while [ $# -gt 0 ]; do
    case "$1" in
    --url) [ $# -ge 2 ] || { usage >&2; exit 2; }; url=$2; shift 2 ;;
    --url=*) url=${1#--url=}; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "package.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac
done
case "$url" in
"" | http://?* | https://?*) ;;
*) echo "package.sh: '$url' is not an http or https address." >&2; exit 2 ;;
esac

# What the build and CPack's DEB generator need: dpkg-shlibdeps (dpkg-dev), file, strip.
"$root/scripts/install-deps.sh" cmake ninja-build g++ pkg-config qt6-base-dev libjpeg-dev \
    libxcb1-dev qt6-l10n-tools qt6-tools-dev dpkg-dev file binutils gzip desktop-file-utils \
    appstream

# Debian's own compiler and linker flags (hardening: stack protector, fortified functions,
# read-only relocations bound at start), as a package built by dpkg-buildpackage gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
cflags=$(dpkg-buildflags --get CFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

build=${QUARVEL_PACKAGE_BUILD:-$root/build-package}
mkdir -p "$build"
address=(-UQUARVEL_INFO_URL) # an earlier --url must not stay in the build's cache
[ -n "$url" ] && address=(-DQUARVEL_INFO_URL="$url")
cmake --preset package -S "$root" -B "$build" "${address[@]}" \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_C_FLAGS="$cppflags $cflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$build/package-configure.log" 2>&1 ||
    { cat "$build/package-configure.log" >&2; exit 1; }
grep -A3 "^CMake Warning" "$build/package-configure.log" >&2 || true
cmake --build "$build"

rm -f "$build"/quarvel_*.deb
(cd "$build" && cpack -G DEB) >"$build/package-cpack.log" 2>&1 || { cat "$build/package-cpack.log" >&2; exit 1; }
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$build/package-cpack.log")
[ -f "$deb" ] || { cat "$build/package-cpack.log" >&2; echo "package.sh: CPack made no package." >&2; exit 1; }

dpkg-deb --contents "$deb" >"$build/package-contents.txt"
grep -q '/icons/hicolor/.*/apps/org\.quarvel\.Quarvel\.' "$build/package-contents.txt" ||
    echo "package.sh: warning: the package holds no icon (assets/icons is missing its pictures)." >&2
echo "Info address built in: $(sed -n 's/^QUARVEL_INFO_URL:STRING=//p' "$build/CMakeCache.txt")"
echo "$deb"
