#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The strip never stands still while a check waits: the real ticker on Xvfb with openbox,
# the band of its scrolling line grabbed every 50 ms (still-band) while a check runs, must
# never hold still for more than a second (a quiet strip holds still for about 0.4 s at
# most, between two passes of a long line). Three checks that wait long: a large info file
# (55,000 keys), the data folder on a disk that takes half a second for every open, write,
# fsync, rename and unlink (slow-disk, a FUSE file system), and GNOME's automatic proxy
# settings with a PAC server that accepts the connection and never answers. In the first
# two the new file is stored and shown; in the third the check fails, saying why once.
#   steady.sh QUARVEL-E2E QUARVEL PORT INFO-FILE STILL-BAND SLOW-DISK INSTALL-DEPS
set -u
quarvel_e2e=$1
quarvel_plain=$2
port=$3
info=$4
still_band=$5
slow_disk=$6
install_deps=$7
# A mount namespace of its own: the slow disk's mount goes with the script.
if [ -z "${QUARVEL_OWN_MOUNTS:-}" ]; then
    QUARVEL_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
require_packages "GNOME's proxy settings for libproxy" libproxy1-plugin-gsettings \
    libproxy1-plugin-webkit gsettings-desktop-schemas
[ -c /dev/fuse ] || bail "no /dev/fuse: the slow disk cannot be mounted"
quarvel=$quarvel_e2e

start_desktop

# The scrolling line's band on the screen, as "X Y W H" (the rows inside the minimum view's 40); the title line's, beside the menu
# button, as ImageMagick's crop.
band() {
    local at
    at=$(geometry)
    echo "$(($(cut -d' ' -f1 <<<"$at") + 8)) $(($(cut -d' ' -f2 <<<"$at") + 21)) 200 19"
}
title() {
    local at
    at=$(geometry)
    import -window root -crop "190x20+$(($(cut -d' ' -f1 <<<"$at") + 24))+$(cut -d' ' -f2 <<<"$at")" \
        rgb:- 2>/dev/null | md5sum
}

# Waits until the strip stands docked at the bottom right, where its band is on the screen.
docked() { settle "808 728 216 40" >/dev/null; }

# Watches the band from now until `watched` is touched (or SECONDS have passed).
watch_band() { # watch_band SECONDS
    rm -f "$here/watched"
    # shellcheck disable=SC2046 # the box is four words
    "$still_band" $(band) "$1" "$here/watched" >"$here/band.out" &
    watcher=$!
}
# Ends the watch; `still` is the longest stretch the band stood still, in ms.
end_watch() {
    touch "$here/watched"
    wait "$watcher"
    still=$(cut -d' ' -f1 "$here/band.out")
    echo "# the band stood still for at most $still ms, from $(cut -d' ' -f4 "$here/band.out") ms" \
        "into the watch ($(cut -d' ' -f2 "$here/band.out") grabs)"
}

title_changed() { [ "$(title)" != "$before" ]; }
longest_ok() { [ "$1" -le 1000 ] && echo "at most 1 s" || echo "$1 ms"; }
# Whether the served file is stored in the data folder below FOLDER.
stored_in() { same_file "$here/served/info.txt" "$1/Quarvel/info.txt"; } # stored_in FOLDER

# An info file whose title and line say which it is, after the sample file's keys, with
# FILLER keys more. Its line is long and plain: such a line leaves the band for only a step
# or two between passes (the sample's short line leaves it blank for about 2.6 s, its bold
# markers counting in its width), so a strip that holds still longer is held.
info_file() { # info_file TITLE FILLER-KEYS
    local line="$1:" i
    for i in $(seq 1 40); do line+=" spruce studs down 4 % -- plywood steady -- yard open"; done
    sed "s/^Content1=.*/Content1=$1/; s/^ScrollingInfo=.*/ScrollingInfo=${line:0:2000}/" "$info"
    for i in $(seq 1 "$2"); do printf 'Filler%d=a value that makes the file large\r\n' "$i"; done
}
mkdir -p "$here/served"
serve_folder "$here/served" "$here/server.log" "$port" || bail "$why"

echo "# a large info file: 55,000 keys"
use_home large
mkdir -p "$XDG_DATA_HOME/Quarvel"
info_file "On disk" 0 >"$XDG_DATA_HOME/Quarvel/info.txt"
info_file "Large file" 55000 >"$here/served/info.txt"
start_ticker
docked
before=$(title)
watch_band 300
wait_up_to 240 stored_in "$XDG_DATA_HOME"
check "large file: stored" yes "$(stored_in "$XDG_DATA_HOME" && echo yes || echo no)"
wait_up_to 60 title_changed
check "large file: shown" yes "$(title_changed && echo yes || echo no)"
end_watch
check "large file: the line never stood still for more than a second" "at most 1 s" \
    "$(longest_ok "$still")"
stop_ticker

echo "# the data folder on a disk that takes 0.5 s for every operation"
use_home slow
mkdir -p "$here/backing/Quarvel"
info_file "On disk" 0 >"$here/backing/Quarvel/info.txt"
"$slow_disk" "$here/backing" "$XDG_DATA_HOME" 500 >"$here/slow-disk.log" 2>&1 &
pids+=($!)
wait_for mountpoint -q "$XDG_DATA_HOME" || bail "the slow disk was not mounted: $(cat "$here/slow-disk.log")"
info_file "Slow disk" 0 >"$here/served/info.txt"
start_ticker
docked
before=$(title)
watch_band 120
wait_up_to 90 stored_in "$here/backing"
check "slow disk: stored" yes "$(stored_in "$here/backing" && echo yes || echo no)"
wait_up_to 30 title_changed
check "slow disk: shown" yes "$(title_changed && echo yes || echo no)"
end_watch
check "slow disk: the line never stood still for more than a second" "at most 1 s" \
    "$(longest_ok "$still")"
stop_ticker
umount "$XDG_DATA_HOME" || bail "the slow disk could not be unmounted"

echo "# GNOME's automatic proxy settings, a PAC server that never answers"
use_home pac
mkdir -p "$XDG_DATA_HOME/Quarvel" "$XDG_CONFIG_HOME/glib-2.0/settings"
info_file "On disk" 0 >"$XDG_DATA_HOME/Quarvel/info.txt"
# It takes each connection and sends nothing; it stops by itself.
python3 -u -c '
import socket, sys, time
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen()
print(server.getsockname()[1], flush=True)
server.settimeout(1)
held, end = [], time.time() + 300
while time.time() < end:
    try:
        held.append(server.accept()[0])
    except socket.timeout:
        pass
' >"$here/pac.port" 2>"$here/pac.log" &
pids+=($!)
wait_for test -s "$here/pac.port" || bail "the PAC server did not start"
pac="http://127.0.0.1:$(cat "$here/pac.port")/proxy.pac"
printf "[system/proxy]\nmode='auto'\nautoconfig-url='%s'\n" "$pac" \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
# The ticker with its own, non-loopback, address: a loopback host is never proxied. Its
# check never gets past the PAC file, so the address leads nowhere. For the machine to count
# as connected, a default route, into a pair of virtual interfaces that ends in this
# network namespace, and a /sys that shows the namespace's interfaces.
ip link add quarvel0 type veth peer name quarvel1 && ip link set quarvel1 up &&
    ip link set quarvel0 up && ip addr add 198.51.100.2/24 dev quarvel0 &&
    ip route add default via 198.51.100.1 dev quarvel0 && mount -t sysfs sysfs /sys ||
    bail "no default route could be made in the test's own network"
: >"$here/quarvel.log"
env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY -u no_proxy -u NO_PROXY \
    -u GNOME_DESKTOP_SESSION_ID GSETTINGS_BACKEND=keyfile \
    XDG_CURRENT_DESKTOP=GNOME DESKTOP_SESSION=gnome "$quarvel_plain" >>"$here/quarvel.log" 2>&1 &
ticker=$!
pids+=("$ticker")
wait_for strip_shown || bail "the strip did not appear"
docked
reason="the desktop's proxy settings could not be read: the PAC file $pac did not arrive within 10 s"
watch_band 25
times_said() { grep -cF "$reason" "$here/quarvel.log"; }
wait_up_to 25 grep -qF "$reason" "$here/quarvel.log"
end_watch
check "PAC: the line never stood still for more than a second" "at most 1 s" \
    "$(longest_ok "$still")"
check "PAC: the check failed, naming the PAC file, said once" 1 "$(times_said)"
# Ended while libproxy still waits for the PAC file on its thread: no hang, no crash.
kill "$ticker"
wait_until_ended "$ticker" || bail "the ticker did not end within a minute of SIGTERM"
wait "$ticker"
check "PAC: SIGTERM while the lookup waits ends the ticker with 0" 0 "$?"

finish
