#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks Quarvel's Debian package on this machine, from building it to removing it:
#   1. lintian finds no error in it (its warnings and notes are printed);
#   2. apt-get installs it, with its dependencies;
#   3. every file is in place: the programs, the menu entry and the metainfo (each valid
#      for its validator), the icons, the manual pages, the copyright file (GPL-3.0-or-later,
#      machine-readable) and the changelog;
#      the translations, built into the program, answer --help in German and French;
#   4. on a virtual desktop (Xvfb with openbox) and with a home folder of its own, the menu
#      entry is started as a desktop starts it (gio launch): the ticker's strip appears, its
#      process is /usr/bin/quarvel, it downloads the info file and writes its autostart
#      entry, which starts /usr/bin/quarvel;
#   5. apt-get purge removes it and leaves none of its files.
#
#   scripts/check-package.sh [PACKAGE.deb]
#
# Without PACKAGE.deb it builds one with scripts/package.sh whose info address is a server
# of its own on 127.0.0.1, serving examples/info.txt. A package given to it is run only
# when its address is on 127.0.0.1, so that the check sends nothing beyond this machine.
# It refuses to run where Quarvel is installed already, and removes what it installed
# however it ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-}
[ $# -le 1 ] || { echo "Usage: scripts/check-package.sh [PACKAGE.deb]" >&2; exit 2; }

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if dpkg-query -W -f='${Status}' quarvel 2>/dev/null | grep -q "install ok installed"; then
    echo "check-package.sh: Quarvel is installed already; remove it first (apt-get purge quarvel)." >&2
    exit 1
fi

"$root/scripts/install-deps.sh" lintian xvfb openbox x11-utils xdotool libglib2.0-bin \
    desktop-file-utils appstream man-db python3

source "$root/scripts/desktop.sh"
work=$(mktemp -d)
installed=""
cleanup() {
    trap - EXIT INT TERM
    stop_all
    if [ -n "$installed" ] && dpkg-query -W -f='${Status}' quarvel 2>/dev/null | grep -q installed; then
        echo "Removing the package installed by this check"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq quarvel >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Debian's machine-readable copyright file (DEP-5) that puts every file under GPL-3.0-or-later,
# "GPL-3.0+" there, and points at Debian's copy of its text.
copyright_names_gpl3() { # copyright_names_gpl3 FILE
    head -n 1 "$1" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        { echo "$1 is not in the machine-readable format: its first line is not its Format: field"; return 1; }
    # One paragraph a record.
    awk 'BEGIN { RS = ""; FS = "\n" }
        $1 == "Files: *" { for (i = 2; i <= NF; i++) if ($i == "License: GPL-3.0+") all = 1 }
        $1 == "License: GPL-3.0+" && index($0, "/usr/share/common-licenses/GPL-3") { text = 1 }
        END {
            if (!all) print "no \"Files: *\" paragraph with \"License: GPL-3.0+\""
            if (!text) print "no \"License: GPL-3.0+\" paragraph that points at /usr/share/common-licenses/GPL-3"
            exit !(all && text)
        }' "$1"
}

failures=0
pass() { echo "  ok: $*"; }
fail() { echo "  FAILED: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@" >"$work/check.log" 2>&1; then pass "$what"; else fail "$what"; sed 's/^/      /' "$work/check.log"; fi
}

# The info file, served on 127.0.0.1; a package built here downloads it from there.
serve_folder "$root/examples" "$work/server.log" || { echo "check-package.sh: $why" >&2; exit 1; }
local_url="http://127.0.0.1:$port/info.txt"
if [ -z "$deb" ]; then
    echo "== Building a package with the info address $local_url"
    "$root/scripts/package.sh" --url "$local_url" | tee "$work/package.log"
    deb=$(tail -n 1 "$work/package.log")
fi
deb=$(realpath "$deb")
[ -f "$deb" ] || { echo "check-package.sh: $deb: no such file." >&2; exit 1; }

echo "== 1. lintian $(dpkg-query -W -f='${Version}' lintian) on $(basename "$deb")"
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1 && lint=0 || lint=$?
sed 's/^/    /' "$work/lintian.log"
[ "$lint" -eq 0 ] && pass "lintian reports no error" || fail "lintian reports errors (exit $lint)"

echo "== 2. Installing"
installed=yes
if DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
    pass "apt-get install $(basename "$deb")"
else
    sed 's/^/      /' "$work/apt.log"
    fail "apt-get install"
    exit 1
fi
# The package's own files (its folders are shared with others, except its doc folder).
dpkg -L quarvel | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$work/files"
echo "    $(wc -l <"$work/files") files"

echo "== 3. The installed files"
id=org.quarvel.Quarvel
check "/usr/bin/quarvel and /usr/bin/quarvel-info" test -x /usr/bin/quarvel -a -x /usr/bin/quarvel-info
check "the programs are stripped" sh -c '! file -L /usr/bin/quarvel /usr/bin/quarvel-info | grep -q "not stripped"'
check "menu entry valid (desktop-file-validate)" desktop-file-validate /usr/share/applications/$id.desktop
check "metainfo valid (appstreamcli validate --no-net)" appstreamcli validate --no-net /usr/share/metainfo/$id.metainfo.xml
check "icons in the hicolor theme" sh -c "ls /usr/share/icons/hicolor/*/apps/$id.* | grep -q 48x48"
check "manual pages quarvel(1), quarvel-info(1)" sh -c 'man -w quarvel && man -w quarvel-info'
check "copyright names GPL-3.0-or-later, machine-readable" copyright_names_gpl3 /usr/share/doc/quarvel/copyright
check "changelog.Debian.gz" sh -c 'gzip -dc /usr/share/doc/quarvel/changelog.Debian.gz | grep -q "^quarvel ("'
check "the translations are in the program: --help in German and French" sh -c \
    'env -u LC_ALL -u LC_MESSAGES LANGUAGE=de LANG=de_DE.UTF-8 /usr/bin/quarvel --help | grep -q "^Aufruf: quarvel" &&
     env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=fr_FR.UTF-8 /usr/bin/quarvel --help | grep -q "^Utilisation"'
/usr/bin/quarvel-info --version >"$work/version" 2>&1 || true
sed 's/^/    /' "$work/version"
check "quarvel-info --version" grep -q '^quarvel-info [0-9]' "$work/version"
address=$(sed -n 's/^Info address built into quarvel: //p' "$work/version")

echo "== 4. Starting the ticker from its menu entry"
case "$address" in
http://127.0.0.1:* | http://localhost:* | http://127.0.0.1/* | http://localhost/*) runnable=yes ;;
*) runnable="" ;;
esac
if [ -z "$runnable" ]; then
    fail "not run: the package's info address $address is not on 127.0.0.1 (build it with --url http://127.0.0.1:PORT/info.txt)"
else
    # A login of its own: the ticker's files land in this home folder, nowhere else.
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CONFIG_DIRS XDG_DATA_DIRS QT_QPA_PLATFORM WAYLAND_DISPLAY
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    start_virtual_desktop 1280x800 || { echo "check-package.sh: $why" >&2; exit 1; }
    # Served by this check's server only when the package was built here with its address.
    [ "$address" = "$local_url" ] || echo "    (the package's address $address is not this check's server)"
    gio launch /usr/share/applications/$id.desktop >"$work/launch.log" 2>&1 &
    pids+=($!)
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Quarvel$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "the ticker's strip did not appear within 10 s"
        sed 's/^/      /' "$work/launch.log"
    else
        pid=$(xdotool getwindowpid "$window")
        pids+=("$pid")
        check "the strip is shown; its process $pid runs /usr/bin/quarvel" \
            test "$(readlink "/proc/$pid/exe")" = /usr/bin/quarvel
        entry="$HOME/.config/autostart/Tolvane.desktop"
        info="$HOME/.local/share/Quarvel/info.txt"
        wait_while_running "$pid" test -s "$info" || true
        wait_while_running "$pid" test -s "$entry" || true
        if [ "$address" = "$local_url" ]; then
            check "it downloaded the info file from $address" cmp "$root/examples/info.txt" "$info"
        fi
        check "its autostart entry is written" test -f "$entry"
        [ -f "$entry" ] && sed 's/^/      /' "$entry"
        check "the autostart entry starts /usr/bin/quarvel" grep -qx 'Exec="/usr/bin/quarvel"' "$entry"
        check "the autostart entry is skipped once the program is gone" \
            grep -qx 'TryExec=/usr/bin/quarvel' "$entry"
        check "the autostart entry is valid (desktop-file-validate)" desktop-file-validate "$entry"
        kill "$pid" 2>/dev/null || true
        wait_while_running 1 sh -c "! kill -0 $pid 2>/dev/null" || true
    fi
fi

echo "== 5. Removing"
if DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq quarvel >"$work/apt.log" 2>&1; then
    pass "apt-get purge quarvel"
else
    sed 's/^/      /' "$work/apt.log"
    fail "apt-get purge quarvel"
fi
left=$(while read -r path; do [ -e "$path" ] || [ -L "$path" ] && echo "$path"; done <"$work/files") || true
[ -e /usr/share/doc/quarvel ] && left+=" /usr/share/doc/quarvel"
if [ -z "$left" ]; then pass "none of its $(wc -l <"$work/files") files is left"; else fail "left behind: $left"; fi
installed=""

echo
if [ "$failures" -eq 0 ]; then
    echo "check-package.sh: every check passed."
else
    echo "check-package.sh: $failures check(s) failed."
    exit 1
fi
