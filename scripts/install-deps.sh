#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs from Debian's packages what Quarvel needs to build and run; with --tests, also
# everything the whole test suite uses (the desktops, the screen reader, the proxies), so
# that no test installs anything while others run; given package names, just those. It
# installs nothing when everything is already there. With --no-services (implied by --tests),
# a package's system service (nginx's, say) is not started on installing: the tests start
# their own. With --check, it installs nothing: it names what is missing and fails, as a
# test does whose parts are not there.
#   scripts/install-deps.sh [--tests] [--no-services] [--check] [PACKAGE...]
set -euo pipefail
no_services=""
tests=""
check=""
while [ $# -gt 0 ]; do
    case $1 in
    --no-services) no_services=yes ;;
    --tests) tests=yes no_services=yes ;;
    --check) check=yes ;;
    *) break ;;
    esac
    shift
done

# clang and libclang-rt-dev (the sanitizer and libFuzzer runtimes) both come
# from Debian's llvm-defaults and point at the same clang version, so the runtime always
# matches the compiler: clang 14 on Debian 12, clang 19 on Debian 13.
packages=(
    # the build
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-private-dev libjpeg-dev libx11-dev libxcb1-dev libxcb-randr0-dev
    # the translations: lrelease in the build, lupdate for their upkeep, CMake's LinguistTools
    qt6-l10n-tools qt6-tools-dev
    clang libclang-rt-dev libbenchmark-dev
    fonts-liberation fonts-dejavu-core
    # running it, also on a virtual desktop: Xvfb with openbox, and the tools that drive
    # and read it
    xvfb openbox xdotool x11-utils imagemagick x11-xserver-utils wmctrl xclip xdg-utils
    python3 locales desktop-file-utils appstream man-db
)
test_packages=(
    iproute2
    # the desktops it is tried under
    weston xwayland qt6-wayland kwin-x11 kwin-style-breeze sway icewm fluxbox
    xfce4-session xfwm4 xfce4-panel xfconf gnome-shell mutter i3-wm
    # session and accessibility buses, the screen reader
    dbus dbus-x11 at-spi2-core python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng
    # the package built and checked (scripts/package.sh, scripts/check-package.sh)
    dpkg-dev file binutils gzip lintian libglib2.0-bin
    # the proxies, the desktop's proxy settings and the publishing example
    squid tinyproxy openssl ca-certificates nginx-light
    libproxy1-plugin-webkit libproxy1-plugin-gsettings gsettings-desktop-schemas
    # GNOME's settings as a session keeps them, in dconf
    dconf-service dconf-gsettings-backend
    # a disk that takes its time, through FUSE
    libfuse3-dev
    # the sources' lint (the clang_tidy test): the clang-tidy of the release's clang
    clang-tidy
    # every file's copyright and licence (reuse lint), in a git checkout: git names the files
    # of the tree
    reuse git
)

[ -n "$tests" ] && packages+=("${test_packages[@]}")
[ $# -gt 0 ] && packages=("$@")

# The names above are Debian 12's. Where a later release calls a package otherwise, each name,
# also one given on the command line (the tests check theirs with Debian 12's names), becomes
# that release's. Debian testing and unstable say no VERSION_ID: they take the newest names.
release=$(sed -n 's/^VERSION_ID=//p' /etc/os-release 2>/dev/null | tr -d '"')
if [ -z "$release" ] && grep -qx 'ID=debian' /etc/os-release 2>/dev/null; then release=99; fi
named=()
for package in "${packages[@]}"; do
    if [ "${release:-0}" -ge 13 ]; then
        case $package in
        # libproxy 0.5 builds the GSettings reader and its PAC runner (Duktape in place of
        # WebKit's JavaScriptCore) into libproxy1v5; the plug-in packages are empty
        # transitional ones.
        libproxy1-plugin-webkit | libproxy1-plugin-gsettings) package=libproxy1v5 ;;
        # KWin 6 takes its shortcuts (Alt+Tab among them) from kglobalacceld, which it only
        # recommends.
        kwin-x11) named+=(kglobalacceld) ;;
        esac
    fi
    [[ " ${named[*]} " == *" $package "* ]] || named+=("$package")
done
packages=("${named[@]}")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ -n "$check" ]; then
    echo "Missing packages: ${missing[*]}. Install them first: scripts/install-deps.sh --tests" >&2
    exit 1
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
# policy-rc.d answers "not now" to invoke-rc.d and deb-systemd-invoke alike; one already in
# place is left as it is.
policy=""
if [ -n "$no_services" ] && [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    trap '$sudo rm -f "$policy"' EXIT
fi
# Another install running at the same time (a second build, a test installing its own
# desktop) holds dpkg's lock: wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
