#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Name lookups against a real resolver: glibc's, asking a name server of the test's own on
# 127.0.0.1:53 in network and mount namespaces of the test's own (resolv.conf names only
# it, and lets the resolver wait for it up to 30 s a try). The server answers some names at
# once and others only after 45 s. Cases: a name answered at once; a name with two
# addresses, the first of which refuses; a server name, a proxy's name, and the proxy's name
# in quarvel-info check, that the name server answers late: each check ends by itself
# within its limits, before the late answer, and says that the lookup did not answer.
#   slow-lookup.sh QUARVEL_INFO_NETNS
set -euo pipefail
info_bin=$1
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${QUARVEL_LOOKUP_NAMESPACE:-}" ]; then
    "$root/scripts/install-deps.sh" --check python3 iproute2
    exec env QUARVEL_LOOKUP_NAMESPACE=1 unshare --net --mount --propagation private bash "$0" "$@"
fi

ip link set lo up
source "$root/tests/proxy/lib.sh"
logs=("$tmp/dns.log" "$tmp/web.log")
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:2\n' >"$tmp/resolv.conf"
mount --bind "$tmp/resolv.conf" /etc/resolv.conf
late=45 # seconds before the name server answers a slow name

# The name server: A and AAAA records of its own; a name marked slow is answered only
# after $late seconds (each query in a thread of its own, so that others are answered
# meanwhile); any other name does not exist. It notes each question and each late answer,
# and stops by itself.
cat >"$tmp/dns.py" <<'PY'
import socket, struct, sys, threading, time
log, late = sys.argv[1], float(sys.argv[2])
records = {  # name: (IPv4 addresses, IPv6 addresses, slow)
    "fast.test": (["127.0.0.1"], [], False),
    "two.test": (["127.0.0.1"], ["::1"], False),
    "slow.test": (["127.0.0.1"], [], True),
    "slow-proxy.test": (["127.0.0.1"], [], True),
    "slow-check.test": (["127.0.0.1"], [], True),
}
lock = threading.Lock()
def note(text):
    with lock, open(log, "a") as out:
        out.write(text + "\n")
def name_of(query):
    labels, at = [], 12
    while query[at]:
        labels.append(query[at + 1:at + 1 + query[at]].decode("ascii").lower())
        at += 1 + query[at]
    return ".".join(labels), at + 1
def answer(sock, query, peer):
    name, end = name_of(query)
    qtype = struct.unpack("!H", query[end:end + 2])[0]
    question = query[12:end + 4]
    known = records.get(name)
    if known and known[2]:
        note("asked %s" % name)
        time.sleep(late)
        note("answered %s" % name)
    rdata = []
    if known and qtype == 1:
        rdata = [socket.inet_pton(socket.AF_INET, a) for a in known[0]]
    elif known and qtype == 28:
        rdata = [socket.inet_pton(socket.AF_INET6, a) for a in known[1]]
    flags = 0x8180 if known else 0x8183  # a response; NXDOMAIN for a name it does not know
    reply = query[:2] + struct.pack("!HHHHH", flags, 1, len(rdata), 0, 0) + question
    for data in rdata:
        reply += struct.pack("!HHHIH", 0xC00C, qtype, 1, 60, len(data)) + data
    sock.sendto(reply, peer)
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 53))
sock.settimeout(1)
stop = time.time() + 240
while time.time() < stop:
    try:
        query, peer = sock.recvfrom(512)
    except socket.timeout:
        continue
    threading.Thread(target=answer, args=(sock, query, peer), daemon=True).start()
PY
python3 "$tmp/dns.py" "$tmp/dns.log" "$late" &
pids+=($!)
touch "$tmp/dns.log"
for _ in $(seq 1 100); do
    getent hosts fast.test >/dev/null && break
    sleep 0.1
done
getent hosts fast.test | grep -q '^127\.0\.0\.1' || fail "the name server does not answer"

# The info server, on 127.0.0.1 only; it stops by itself.
web_port=$(free_port)
mkdir -p "$tmp/www"
printf '[Main]\r\nContent1=looked up\r\n' >"$tmp/www/info.txt"
cat >"$tmp/web.py" <<'PY'
import http.server, sys, threading
port, root, log = int(sys.argv[1]), sys.argv[2], sys.argv[3]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)
    def log_message(self, format, *args):
        with open(log, "a") as out:
            out.write("%s %s\n" % (self.headers.get("Host"), self.requestline))
server = http.server.HTTPServer(("127.0.0.1", port), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Event().wait(240)
PY
python3 "$tmp/web.py" "$web_port" "$tmp/www" "$tmp/web.log" &
pids+=($!)
wait_for_port "$web_port"
touch "$tmp/web.log"

# Runs [VARIABLE=VALUE...] COMMAND... with exactly those proxy variables; `timeout` in the
# command ends it only if it does not end by itself.
run() {
    rm -f "$tmp/got.txt"
    set +e
    env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY -u no_proxy -u NO_PROXY \
        XDG_DATA_HOME="$tmp/data" "$@" >"$tmp/out" 2>&1
    code=$?
    set -e
    echo "  $code: $(tr '\n' '|' <"$tmp/out")"
    [ "$code" -ne 124 ] || fail "it did not end by itself"
}
says() { grep -qF -- "$1" "$tmp/out" || fail "$2: expected '$1'"; }
unanswered() { # the name server was asked for NAME and has not answered it yet
    grep -qxF "asked $1" "$tmp/dns.log" || fail "the name server was not asked for $1"
    ! grep -qxF "answered $1" "$tmp/dns.log" || fail "it ended only after the late answer for $1"
}

# quarvel-info with the ticker's limits: 25 s in all, 10 s to look up and connect.
echo "a name answered at once"
run timeout 50 "$info_bin" fetch --timeout 25 "http://fast.test:$web_port/info.txt" "$tmp/got.txt"
[ "$code" -eq 0 ] || fail "fast: exit code $code"
cmp -s "$tmp/got.txt" "$tmp/www/info.txt" || fail "fast: not stored"
grep -qF "fast.test:$web_port GET /info.txt HTTP/1.0" "$tmp/web.log" || fail "fast: the Host line"

# The resolver gives ::1 first (RFC 6724: it goes before IPv4), where nothing listens.
first=$(python3 -c 'import socket; print(socket.getaddrinfo("two.test", None, 0, socket.SOCK_STREAM, 0, socket.AI_ADDRCONFIG)[0][4][0])')
if [ "$first" = ::1 ]; then
    echo "a name with two addresses: ::1 refuses, 127.0.0.1 answers"
    run timeout 50 "$info_bin" fetch --timeout 25 "http://two.test:$web_port/info.txt" "$tmp/got.txt"
    [ "$code" -eq 0 ] || fail "two: exit code $code"
    cmp -s "$tmp/got.txt" "$tmp/www/info.txt" || fail "two: not stored"
    grep -qF "two.test:$web_port GET /info.txt HTTP/1.0" "$tmp/web.log" || fail "two: the Host line"
else
    echo "a name with two addresses: left out, the resolver gives $first first (no IPv6 here?)"
fi

echo "the server's name answered late: the lookup ends the check"
run timeout 50 "$info_bin" fetch --timeout 25 "http://slow.test:$web_port/info.txt" "$tmp/got.txt"
[ "$code" -eq 1 ] || fail "slow: exit code $code"
says "Download failed: the name lookup of slow.test did not answer within 10 s; $tmp/got.txt was not made." "slow"
unanswered slow.test

echo "a proxy's name answered late"
run http_proxy=http://slow-proxy.test:3128 \
    timeout 50 "$info_bin" fetch --timeout 25 "http://fast.test:$web_port/info.txt" "$tmp/got.txt"
[ "$code" -eq 1 ] || fail "slow proxy: exit code $code"
says "Download failed: the name lookup of the proxy slow-proxy.test:3128 (from http_proxy) did not answer within 10 s;" "slow proxy"
unanswered slow-proxy.test

echo "quarvel-info check with that proxy: the watch's lookup is bounded too"
run http_proxy=http://slow-check.test:3128 timeout 100 "$info_bin" check --timeout 25
[ "$code" -eq 1 ] || fail "check: exit code $code"
says "Network: the address of the proxy slow-check.test:3128 (from http_proxy) is being looked up: the ticker checks." "check"
says "Download failed: the name lookup of the proxy slow-check.test:3128 (from http_proxy) did not answer within 10 s" "check"
unanswered slow-check.test

echo "slow-lookup: all cases passed"
