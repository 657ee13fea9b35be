#!/usr/bin/env bash
# The connectivity watch on a machine without a default route, whose proxy sits on the local
# network: two network namespaces of the test's own joined by a veth pair (10.231.0.0/24,
# addresses that exist only inside them), a scripted proxy in one, quarvel-info check (built
# with the info address http://info.quarvel.test/info.txt) in the other. Cases: the proxy on
# the local network, by address and by name; a proxy on a network with no route; no proxy.
#   offline.sh QUARVEL_INFO_NETNS
set -euo pipefail
info_bin=$1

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
threading.Event().wait(120)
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

echo "offline: all cases passed"
