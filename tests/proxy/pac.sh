#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The desktop's proxy settings in GNOME's "automatic" mode: libproxy (the backend of Qt's
# system proxy support on Debian) reads them from GSettings, fetches the PAC file from a
# server on 127.0.0.1 and runs it with its JavaScriptCore runner. Cases: the PAC's list
# followed in its order (a proxy that is down passed over, DIRECT only where the list names
# it, a proxy's error answer kept), http_proxy still the one way; then ten runs each of
# quarvel-info fetch with its output to a file and of the ticker ended by SIGTERM, which
# must end with their own exit status and all of their output.
#   pac.sh QUARVEL_INFO QUARVEL
set -euo pipefail
info_bin=$1
ticker_bin=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${QUARVEL_PAC_NAMESPACE:-}" ]; then
    "$root/scripts/install-deps.sh" --check libproxy1-plugin-webkit \
        libproxy1-plugin-gsettings gsettings-desktop-schemas python3 iproute2
    # A network namespace of the test's own: nothing can leave it. Its default route, which
    # makes the ticker count the machine as connected, leads into a pair of virtual
    # interfaces that ends inside it. A mount namespace, where /etc/hosts names the info
    # server, the name server is this machine's loopback (nothing listens there: a lookup
    # fails at once) and /sys shows the namespace's interfaces.
    exec env QUARVEL_PAC_NAMESPACE=1 unshare --net --mount --propagation private bash "$0" "$@"
fi

ip link set lo up
ip link add quarvel0 type veth peer name quarvel1
ip link set quarvel1 up
ip link set quarvel0 up
ip addr add 198.51.100.2/24 dev quarvel0
ip route add default via 198.51.100.1 dev quarvel0
mount -t sysfs sysfs /sys

source "$root/tests/proxy/lib.sh"
logs=("$tmp/servers.log" "$tmp/ticker.err")
printf 'nameserver 127.0.0.1\n' >"$tmp/resolv.conf"
mount --bind "$tmp/resolv.conf" /etc/resolv.conf

pac_port=$(free_port)
web_port=$(free_port)
b_port=$(free_port)     # a proxy that serves the info file itself
error_port=$(free_port) # a proxy that answers 503
dead_a=$(free_port)     # proxies that are down: nothing listens there
dead_c=$(free_port)

# The PAC file: a list for each case, picked by the address's path.
cat >"$tmp/proxy.pac" <<PAC
function FindProxyForURL(url, host) {
    if (shExpMatch(url, "*/second/*"))
        return "PROXY 127.0.0.1:$dead_a; PROXY 127.0.0.1:$b_port; DIRECT";
    if (shExpMatch(url, "*/direct/*"))
        return "PROXY 127.0.0.1:$dead_a; PROXY 127.0.0.1:$dead_c; DIRECT";
    if (shExpMatch(url, "*/nodirect/*"))
        return "PROXY 127.0.0.1:$dead_a; PROXY 127.0.0.1:$dead_c";
    if (shExpMatch(url, "*/error/*"))
        return "PROXY 127.0.0.1:$error_port; DIRECT";
    return "PROXY 127.0.0.1:$b_port";
}
PAC

# The PAC server, the info server and the two proxies, each logging the request lines it
# gets; they stop by themselves.
cat >"$tmp/servers.py" <<'PY'
import http.server, sys, threading
pac, pac_port, web_port, b_port, error_port, log = sys.argv[1:7]
lock = threading.Lock()

def handler(name, status, body, kind="text/plain"):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            with lock, open(log, "a") as out:
                out.write("%s %s\n" % (name, self.requestline))
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        def log_message(self, format, *args):
            pass
    return Handler

servers = [
    (pac_port, handler("pac", 200, open(pac, "rb").read(), "application/x-ns-proxy-autoconfig")),
    (web_port, handler("web", 200, b"[Main]\r\nContent1=direct\r\nScrollingInfo=direct\r\n")),
    (b_port, handler("b", 200, b"[Main]\r\nContent1=via b\r\nScrollingInfo=via b\r\n")),
    (error_port, handler("error", 503, b"")),
]
for port, h in servers:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), h)
    threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Event().wait(500)  # then stop by itself
PY
python3 "$tmp/servers.py" "$tmp/proxy.pac" "$pac_port" "$web_port" "$b_port" "$error_port" \
    "$tmp/servers.log" &
pids+=($!)
for port in "$pac_port" "$web_port" "$b_port" "$error_port"; do wait_for_port "$port"; done
touch "$tmp/servers.log"

# GNOME's proxy settings as the desktop holds them, in a GSettings key file of the test's
# own configuration folder; libproxy reads GNOME's settings in a GNOME session only, which
# libproxy 0.4 knows by DESKTOP_SESSION and 0.5 by XDG_CURRENT_DESKTOP: a GNOME session sets
# both.
mkdir -p "$tmp/config/glib-2.0/settings"
cat >"$tmp/config/glib-2.0/settings/keyfile" <<KEYS
[system/proxy]
mode='auto'
autoconfig-url='http://127.0.0.1:$pac_port/proxy.pac'
KEYS
desktop=(env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY -u no_proxy -u NO_PROXY
    -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DISPLAY -u WAYLAND_DISPLAY
    XDG_CONFIG_HOME="$tmp/config" GSETTINGS_BACKEND=keyfile
    XDG_CURRENT_DESKTOP=GNOME DESKTOP_SESSION=gnome)

# quarvel-info fetch under the desktop's settings, standard output to a file.
fetch() {
    local path=$1
    shift
    rm -f "$tmp/got.txt"
    set +e
    "${desktop[@]}" "$@" "$info_bin" fetch --timeout 20 "http://$host:$web_port/$path/info.txt" \
        "$tmp/got.txt" >"$tmp/out" 2>"$tmp/err"
    code=$?
    set -e
    echo "  $code: $(tr '\n' '|' <"$tmp/out")"
}

refused() { # the reason of a proxy on a port where nothing listens
    echo "the connection to the proxy 127.0.0.1:$1 (from the desktop's proxy settings) was refused"
}

expect_output() { # the whole standard output, exactly, and nothing on standard error
    printf '%s\n' "$@" >"$tmp/expected"
    cmp -s "$tmp/out" "$tmp/expected" ||
        fail "the output differs: $(diff "$tmp/expected" "$tmp/out" | tr '\n' '|')"
    [ ! -s "$tmp/err" ] || fail "standard error: $(cat "$tmp/err")"
}

served() { # whether a server's log holds a request line
    grep -qF -- "$1 $2" "$tmp/servers.log"
}

echo "the first proxy down: the second one"
fetch second
[ "$code" -eq 0 ] || fail "second: exit code $code"
grep -qF "Content1=via b" "$tmp/got.txt" || fail "second: not the second proxy's file"
expect_output "HTTP 200 OK: 45 bytes stored in $tmp/got.txt" \
    "Route: proxy http://127.0.0.1:$b_port (from the desktop's proxy settings), tried after $(refused "$dead_a")"
served b "GET http://$host:$web_port/second/info.txt HTTP/1.0" || fail "second: b got no request"
served pac "GET /proxy.pac" || fail "libproxy did not fetch the PAC file"

echo "both proxies down: DIRECT, as the list says"
fetch direct
[ "$code" -eq 0 ] || fail "direct: exit code $code"
grep -qF "Content1=direct" "$tmp/got.txt" || fail "direct: not the server's file"
expect_output "HTTP 200 OK: 47 bytes stored in $tmp/got.txt" \
    "Route: direct (listed in the desktop's proxy settings), tried after $(refused "$dead_a") and $(refused "$dead_c")"
served web "GET /direct/info.txt HTTP/1.0" || fail "direct: the server got no request"

echo "no DIRECT in the list: no direct try"
fetch nodirect
[ "$code" -eq 1 ] || fail "nodirect: exit code $code"
expect_output "Download failed: $(refused "$dead_c"); $tmp/got.txt was not made." \
    "Route: proxy http://127.0.0.1:$dead_c (from the desktop's proxy settings), tried after $(refused "$dead_a")"
! served web "GET /nodirect/" || fail "nodirect: went direct"

echo "a proxy's error answer is the answer: no direct try"
fetch error
[ "$code" -eq 1 ] || fail "error: exit code $code"
grep -qF "HTTP 503" "$tmp/out" || fail "error: the reason"
served error "GET http://$host:$web_port/error/info.txt" || fail "error: the proxy got no request"
! served web "GET /error/" || fail "error: went direct"

echo "a GNOME session known only by XDG_CURRENT_DESKTOP: the route says what libproxy did"
# libproxy 0.4 does not read GNOME's settings here, 0.5 does; the route must tell which.
fetch session XDG_CURRENT_DESKTOP=ubuntu:GNOME DESKTOP_SESSION=ubuntu
if grep -qF "Content1=via b" "$tmp/got.txt" 2>/dev/null; then
    grep -qF "Route: proxy http://127.0.0.1:$b_port (from the desktop's proxy settings)" "$tmp/out" ||
        fail "session name: the PAC was followed, but the route says otherwise"
else
    grep -qF "Route: direct (no proxy variable is set, and GNOME's proxy settings are not read in a session without DESKTOP_SESSION=gnome (or gnome-wayland) or GNOME_DESKTOP_SESSION_ID)" "$tmp/out" ||
        fail "session name: the PAC was not followed, and the route does not say why"
fi

echo "http_proxy is the one way: a dead one is not fallen back from"
fetch second http_proxy="http://127.0.0.1:$dead_a"
[ "$code" -eq 1 ] || fail "http_proxy: exit code $code"
grep -qF "the connection to the proxy 127.0.0.1:$dead_a (from http_proxy) was refused" "$tmp/out" ||
    fail "http_proxy: the reason"
[ "$(grep -c "/second/info.txt" "$tmp/servers.log")" -eq 1 ] || fail "http_proxy: a fall-back"

echo "quarvel-info fetch, ten runs: its exit status and all of its output"
for run in $(seq 1 10); do
    if [ $((run % 2)) -eq 1 ]; then
        fetch second
        [ "$code" -eq 0 ] || fail "run $run: exit code $code"
        expect_output "HTTP 200 OK: 45 bytes stored in $tmp/got.txt" \
            "Route: proxy http://127.0.0.1:$b_port (from the desktop's proxy settings), tried after $(refused "$dead_a")"
    else
        fetch nodirect
        [ "$code" -eq 1 ] || fail "run $run: exit code $code"
        expect_output "Download failed: $(refused "$dead_c"); $tmp/got.txt was not made." \
            "Route: proxy http://127.0.0.1:$dead_c (from the desktop's proxy settings), tried after $(refused "$dead_a")"
    fi
done

# The ticker asks the desktop's settings for its built-in address unless that is on this
# machine, which is always reached directly.
address=$("$ticker_bin" --version | sed -n 's/^Info address: //p')
case "$address" in
http://127.* | http://localhost[:/]* | http://\[::1\]*)
    echo "the ticker's address $address is never proxied: its runs are left out"
    echo "pac: all cases passed"
    exit 0
    ;;
esac
echo "the ticker, ten runs: SIGTERM after its first check through the PAC's proxy ends it with 0"
for run in $(seq 1 10); do
    home="$tmp/ticker$run"
    mkdir -p "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    before=$(grep -c "^b GET $address " "$tmp/servers.log" || true)
    "${desktop[@]}" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$home/data" \
        XDG_RUNTIME_DIR="$home/runtime" "$ticker_bin" 2>"$tmp/ticker.err" &
    ticker=$!
    pids+=("$ticker")
    for _ in $(seq 1 300); do
        [ "$(grep -c "^b GET $address " "$tmp/servers.log" || true)" -gt "$before" ] && break
        kill -0 "$ticker" 2>/dev/null || fail "run $run: the ticker ended by itself"
        sleep 0.1
    done
    [ "$(grep -c "^b GET $address " "$tmp/servers.log" || true)" -gt "$before" ] ||
        fail "run $run: the ticker's check did not reach the PAC's proxy"
    # Its info file, once the check is over.
    for _ in $(seq 1 300); do
        grep -qF "Content1=via b" "$home/data/Quarvel/info.txt" 2>/dev/null && break
        sleep 0.1
    done
    grep -qF "Content1=via b" "$home/data/Quarvel/info.txt" || fail "run $run: no info file"
    kill -TERM "$ticker"
    set +e
    wait "$ticker"
    code=$?
    set -e
    [ "$code" -eq 0 ] || fail "run $run: the ticker ended with $code on SIGTERM"
done

echo "pac: all cases passed"
