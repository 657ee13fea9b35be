#!/usr/bin/env bash
# Installs what Quarvel needs to build, run and test, from Debian's packages, or, given
# package names, just those; installs nothing when everything is already there. With
# --no-services, a package's system service (nginx's, say) is not started on installing.
#   scripts/install-deps.sh [--no-services] [PACKAGE...]
set -euo pipefail
no_services=""
if [ "${1:-}" = --no-services ]; then
    no_services=yes
    shift
fi

# clang and libclang-rt-dev (the sanitizer and libFuzzer runtimes) both come from Debian's
# llvm-defaults and point at the same clang version, so the runtime always matches the
# compiler: clang 14 on Debian 12, clang 19 on Debian 13.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libjpeg-dev libx11-dev libxcb1-dev libxcb-randr0-dev
    fonts-liberation fonts-dejavu-core
    xvfb openbox xdotool x11-utils imagemagick
    x11-xserver-utils wmctrl weston xwayland qt6-wayland
    python3 locales desktop-file-utils appstream man-db xdg-utils xclip
    qt6-base-private-dev dbus at-spi2-core python3-pyatspi
    clang libclang-rt-dev libbenchmark-dev
)

[ $# -gt 0 ] && packages=("$@")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
