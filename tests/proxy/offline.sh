#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The connectivity watch on a machine without a default route, whose proxy sits on the local
# network: two network namespaces of the test's own joined by a veth pair (10.231.0.0/24,
# addresses that exist only inside them), a scripted proxy in one, quarvel-info check (built
# with the info address http://info.quarvel.test/info.txt) in the other. Cases: the proxy on
# the local network, by address and by name; a proxy on a network with no route; no proxy.
# Then GNOME's proxy settings, set with gsettings in dconf on a session bus of the test's
# own, naming the proxy on the local network: quarvel-info check, and the ticker itself
# (built with the same address), which must find the route and fetch through the proxy,
# also once the settings name it while the ticker runs.
#   offline.sh QUARVEL_INFO_NETNS QUARVEL_NETNS
set -euo pipefail
info_bin=$1
ticker_bin=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh" --check gsettings-desktop-schemas dconf-service \
    dconf-gsettings-backend libglib2.0-bin dbus-daemon

if ! ip netns add "qv-probe-$$" 2>/dev/null; then
    echo "skipped: network namespaces cannot be made here (run the tests as root)"
    exit 77
fi
ip netns del "qv-probe-$$"

client=qv-client-$$
proxy=qv-proxy-$$
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    ip netns del "$client" 2>/dev/null || true
    ip netns del "$proxy" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- proxy log" >&2
    cat "$tmp/proxy.log" >&2 2>/dev/null || true
    exit 1
}

ip netns add "$client"
ip netns add "$proxy"
ip link add "qvc$$" type veth peer name "qvp$$"
ip link set "qvc$$" netns "$client"
ip link set "qvp$$" netns "$proxy"
ip -n "$client" addr add 10.231.0.1/24 dev "qvc$$"
ip -n "$proxy" addr add 10.231.0.2/24 dev "qvp$$"
for ns in "$client" "$proxy"; do ip -n "$ns" link set lo up; done
ip -n "$client" link set "qvc$$" up
ip -n "$proxy" link set "qvp$$" up
ip -n "$client" route show default | grep -q . && fail "the client namespace has a default route"

# A proxy that answers every request with an info file and notes its request line; it stops
# by itself.
cat >"$tmp/proxy.py" <<'PY'
import socketserver, sys, threading
log = sys.argv[1]
class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        line = self.rfile.readline().decode("latin-1").rstrip("\r\n")
        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
            pass
        with open(log, "a") as out:
            out.write(line + "\n")
        self.wfile.write(b"HTTP/1.0 200 OK\r\n\r\n[Main]\r\nContent1=through the proxy\r\n")
socketserver.TCPServer.allow_reuse_address = True
server = socketserver.ThreadingTCPServer(("10.231.0.2", 3128), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Event().wait(280)
PY
ip netns exec "$proxy" python3 "$tmp/proxy.py" "$tmp/proxy.log" &
pids+=($!)
for _ in $(seq 100); do
    ip netns exec "$client" python3 -c 'import socket; socket.create_connection(("10.231.0.2", 3128), 1)' \
        2>/dev/null && break
    sleep 0.1
done

printf '127.0.0.1 localhost\n10.231.0.2 proxy.office\n' >"$tmp/hosts"
mkdir -p "$tmp/data"
# quarvel-info check in the client namespace, with exactly the given proxy variables and
# /etc/hosts naming the proxy.
check() {
    set +e
    ip netns exec "$client" unshare --mount --propagation private bash -c \
        'mount --bind "$1" /etc/hosts && shift && exec "$@"' _ "$tmp/hosts" \
        env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY -u no_proxy -u NO_PROXY \
        XDG_DATA_HOME="$tmp/data" "$@" "$info_bin" check --timeout 5 >"$tmp/out" 2>&1
    code=$?
    set -e
    echo "  $(tr '\n' '|' <"$tmp/out")"
}
says() { grep -qF -- "$1" "$tmp/out" || fail "$2: expected '$1'"; }

echo "the proxy on the local network, by address: the watch lets the check go"
check http_proxy=http://10.231.0.2:3128
says "Network: there is a route to the proxy 10.231.0.2:3128 (from http_proxy): the ticker checks." "by address"
says "The ticker would show this info." "by address"
[ "$code" -eq 0 ] || fail "by address: exit code $code"
grep -qF "GET http://info.quarvel.test/info.txt HTTP/1.0" "$tmp/proxy.log" || fail "by address: no request"

echo "the proxy by name"
check http_proxy=http://proxy.office:3128
says "Network: there is a route to the proxy proxy.office:3128 (from http_proxy): the ticker checks." "by name"
[ "$code" -eq 0 ] || fail "by name: exit code $code"

echo "a proxy on a network without a route: the checks wait"
check http_proxy=http://10.99.0.1:3128
says "Network: there is no route to the proxy 10.99.0.1:3128 (from http_proxy): no network route, the ticker's checks wait until one appears." "no route"
[ "$code" -eq 1 ] || fail "no route: exit code $code"

echo "no proxy and no default route: the checks wait"
check
says "Network: there is no default route: no network route, the ticker's checks wait until one appears." "no proxy"
[ "$code" -eq 1 ] || fail "no proxy: exit code $code"

# GNOME's settings as a GNOME session keeps them: dconf, written through its service on a
# session bus of the test's own (a socket file, so that both namespaces reach it), read by
# libproxy and the ticker from dconf's database. libproxy 0.4 knows a GNOME session by
# DESKTOP_SESSION, 0.5 by XDG_CURRENT_DESKTOP: a GNOME session sets both.
mkdir -p "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"
gnome=(env -u GSETTINGS_BACKEND -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DISPLAY
    -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/bus" XDG_CURRENT_DESKTOP=GNOME
    DESKTOP_SESSION=gnome)
"${gnome[@]}" dbus-daemon --session --nofork --address="unix:path=$tmp/bus" &
pids+=($!)
for _ in $(seq 100); do [ -S "$tmp/bus" ] && break; sleep 0.1; done
[ -S "$tmp/bus" ] || fail "the session bus did not start"
gset() { "${gnome[@]}" gsettings set "$@" || fail "gsettings set $*"; }
gset org.gnome.system.proxy.http host proxy.office
gset org.gnome.system.proxy.http port 3128
gset org.gnome.system.proxy mode manual
[ "$("${gnome[@]}" gsettings get org.gnome.system.proxy mode)" = "'manual'" ] ||
    fail "GNOME's settings were not written"

echo "GNOME's settings name the proxy on the local network: the watch lets the check go"
: >"$tmp/proxy.log"
check "${gnome[@]}"
says "Network: there is a route to the proxy proxy.office:3128 (from GNOME's proxy settings): the ticker checks." "GNOME"
says "Route: proxy http://proxy.office:3128 (from the desktop's proxy settings)" "GNOME"
says "The ticker would show this info." "GNOME"
[ "$code" -eq 0 ] || fail "GNOME: exit code $code"
grep -qF "GET http://info.quarvel.test/info.txt HTTP/1.0" "$tmp/proxy.log" || fail "GNOME: no request"

# The ticker in the client namespace, off screen, with a data folder of its own and the
# session's runtime folder (dconf's, where it learns of changes); its standard error to a
# file. One at a time.
ticker_run=0
start_ticker() {
    ticker_run=$((ticker_run + 1))
    home="$tmp/ticker$ticker_run"
    mkdir -p "$home/data"
    : >"$tmp/proxy.log"
    ip netns exec "$client" unshare --mount --propagation private bash -c \
        'mount --bind "$1" /etc/hosts && shift && exec "$@"' _ "$tmp/hosts" \
        env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY -u no_proxy -u NO_PROXY \
        "${gnome[@]}" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$home/data" \
        "$ticker_bin" 2>"$tmp/ticker.err" &
    ticker=$!
    pids+=("$ticker")
}
stop_ticker() {
    kill -TERM "$ticker"
    set +e
    wait "$ticker"
    local status=$?
    set -e
    [ "$status" -eq 0 ] || fail "$1: the ticker ended with $status on SIGTERM"
}
wait_for() { # wait_for SECONDS CONDITION...: a bounded poll, failing the case at its end
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        kill -0 "$ticker" 2>/dev/null || fail "the ticker ended by itself: $(cat "$tmp/ticker.err")"
        sleep 0.1
    done
    "$@"
}
fetched() { # the proxy got the ticker's request, and the ticker stored its answer
    grep -qF "GET http://info.quarvel.test/info.txt HTTP/1.0" "$tmp/proxy.log" &&
        grep -qF "Content1=through the proxy" "$home/data/Quarvel/info.txt" 2>/dev/null
}
said() { grep -qF -- "$1" "$tmp/ticker.err"; }

echo "the ticker, GNOME's settings naming the proxy: its first check fetches through it"
start_ticker
wait_for 60 fetched || fail "ticker: no check through the proxy: $(cat "$tmp/ticker.err")"
! said "no network route" || fail "ticker: it said there is no route: $(cat "$tmp/ticker.err")"
stop_ticker "ticker"

echo "the ticker, GNOME's settings naming the proxy only once it runs: it checks then"
gset org.gnome.system.proxy mode none
start_ticker
wait_for 30 said "quarvel: no network route: checks wait until one appears (there is no default route)" ||
    fail "ticker: no word of the missing route: $(cat "$tmp/ticker.err")"
gset org.gnome.system.proxy mode manual
# Said at once, while the proxy's name may still be looked up.
wait_for 30 grep -qE "^quarvel: a network route is there again \((there is a route to|the address of) the proxy proxy\.office:3128 \(from GNOME's proxy settings\)( is being looked up)?\): checks go on$" "$tmp/ticker.err" ||
    fail "ticker: the route through GNOME's proxy was not seen: $(cat "$tmp/ticker.err")"
# The next periodic check, at most 30 s later.
wait_for 60 fetched || fail "ticker: no check through the proxy after the change: $(cat "$tmp/ticker.err")"
stop_ticker "ticker after the change"

echo "offline: all cases passed"
