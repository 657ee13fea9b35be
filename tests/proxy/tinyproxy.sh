#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Debian's tinyproxy with Basic credentials, between quarvel-info (the ticker's own client)
# and an info server on this machine named by a host name that is not "localhost". It
# answers some failures in its own way: wrong credentials with 401 (not 407), a server it
# cannot reach with "500 Unable to connect", neither marked as its own. Each must still say
# that it came through the proxy. Cases: the right credentials, none, wrong ones, a server
# the proxy cannot reach.
#   tinyproxy.sh QUARVEL_INFO
set -euo pipefail
info_bin=$1
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${QUARVEL_PROXY_NAMESPACE:-}" ]; then
    "$root/scripts/install-deps.sh" --check tinyproxy python3
    # A mount namespace of the test's own, where /etc/hosts names the info server.
    exec env QUARVEL_PROXY_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi

source "$root/tests/proxy/lib.sh"
logs=("$tmp/tinyproxy.log")

web_port=$(free_port)
proxy_port=$(free_port)
dead_port=$(free_port) # nothing listens there

mkdir -p "$tmp/www"
printf '[Main]\r\nContent1=through tinyproxy\r\n' >"$tmp/www/info.txt"
timeout 240 python3 -m http.server --bind 127.0.0.1 --directory "$tmp/www" "$web_port" \
    >"$tmp/server.log" 2>&1 &
pids+=($!)

cat >"$tmp/tinyproxy.conf" <<CONF
Port $proxy_port
Listen 127.0.0.1
Timeout 20
MaxClients 10
LogLevel Info
BasicAuth reader secret
PidFile "$tmp/tinyproxy.pid"
CONF
tinyproxy -d -c "$tmp/tinyproxy.conf" >"$tmp/tinyproxy.log" 2>&1 &
pids+=($!)
wait_for_port "$web_port"
wait_for_port "$proxy_port"

proxy="127.0.0.1:$proxy_port"
echo "the right credentials"
fetch "http://$host:$web_port/info.txt" "http_proxy=http://reader:secret@$proxy"
stored "credentials"
grep -qF "Route: proxy http://$proxy (from http_proxy)" "$tmp/out" || fail "credentials: the route"

echo "no credentials: 407"
fetch "http://$host:$web_port/info.txt" "http_proxy=http://$proxy"
[ "$code" -eq 1 ] || fail "407: exit code $code"
grep -qF "the proxy $proxy (from http_proxy) asks for a user name and password" "$tmp/out" ||
    fail "407: the reason"

echo "wrong credentials: tinyproxy's 401 names the proxy and its credentials"
fetch "http://$host:$web_port/info.txt" "http_proxy=http://reader:nope@$proxy"
[ "$code" -eq 1 ] || fail "401: exit code $code"
grep -qF "HTTP 401 Unauthorized, through the proxy $proxy (from http_proxy): the proxy may not have accepted the user name and password in its address" "$tmp/out" ||
    fail "401: the reason"
grep -q "nope" "$tmp/out" && fail "the password was shown"

echo "a server the proxy cannot reach: its error, through the proxy"
fetch "http://$host:$dead_port/info.txt" "http_proxy=http://reader:secret@$proxy"
[ "$code" -eq 1 ] || fail "unreachable: exit code $code"
grep -qF "HTTP 500 Unable to connect, through the proxy $proxy (from http_proxy)" "$tmp/out" ||
    fail "unreachable: the reason"
[ ! -e "$tmp/got.txt" ] || fail "unreachable: a file was made"

echo "tinyproxy: all cases passed"
