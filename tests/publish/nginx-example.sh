#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# examples/nginx-quarvel.conf as a publisher uses it: put into Debian's own nginx set-up the
# way docs/publishing.md says (Debian's stock nginx.conf reading conf.d/*.conf), with only
# the lines it marks "set this" (and the port it listens on) changed to this machine's
# loopback interface. nginx must accept it as written (`nginx -t`), start with it, and
# serve the info file to the ticker's own client from its cache: many readers' requests,
# one request at the origin.
#   nginx-example.sh QUARVEL-INFO ROOT
set -euo pipefail
info_tool=$1
root=$2
"$root/scripts/install-deps.sh" --check nginx-light python3
cache=$(sed -n 's/^proxy_cache_path \([^ ]*\) .*/\1/p' "$root/examples/nginx-quarvel.conf")
# The example keeps its cache in nginx's own state folder, where a publisher's nginx (or this
# test run elsewhere at the same time) keeps its own: the test runs in a mount namespace of
# its own with an empty folder there, which goes with it.
if [ -z "${QUARVEL_NGINX_NAMESPACE:-}" ]; then
    QUARVEL_NGINX_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
state=$(dirname "$cache")
mount -t tmpfs -o mode=755 tmpfs "$state" || { echo "Bail out! no private $state could be mounted"; exit 1; }

source "$root/scripts/desktop.sh" # serve_folder, wait_while_running, stop_all
work=$(mktemp -d)
chmod 755 "$work" # nginx's worker runs as www-data
cleanup() {
    stop_all
    rm -rf "$work"
    return 0
}
trap cleanup EXIT
passed=0
failed=0
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        echo "ok - $what"
        passed=$((passed + 1))
    else
        echo "not ok - $what"
        failed=$((failed + 1))
    fi
}
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

mkdir -p "$work/www"
cp "$root/examples/info.txt" "$work/www/info.txt"
serve_folder "$work/www" "$work/origin.log" || { echo "Bail out! $why"; exit 1; }
origin_port=$port
cache_port=$(free_port)

# Debian's stock nginx.conf, its conf.d read from here, its log and pid files here, and
# without sites-enabled (Debian's default site listens on port 80 of every interface).
mkdir -p "$work/conf.d"
sed -e "s|include /etc/nginx/conf.d/\*.conf;|include $work/conf.d/*.conf;|" \
    -e "\|include /etc/nginx/sites-enabled/\*;|d" \
    -e "s|^pid .*|pid $work/nginx.pid;|" \
    -e "s|access_log /var/log/nginx/access.log;|access_log $work/access.log;|" \
    -e "s|error_log /var/log/nginx/error.log;|error_log $work/error.log;|" \
    /etc/nginx/nginx.conf >"$work/nginx.conf"
check "Debian's nginx.conf reads conf.d from here" grep -q "include $work/conf.d/\*.conf;" "$work/nginx.conf"

# The example with the names it asks the publisher to set, and nothing else changed.
sed -e "s|listen 80;|listen 127.0.0.1:$cache_port;|" \
    -e "s|server info-origin.example.org:80;|server 127.0.0.1:$origin_port;|" \
    "$root/examples/nginx-quarvel.conf" >"$work/conf.d/quarvel.conf"
changed=$(diff "$root/examples/nginx-quarvel.conf" "$work/conf.d/quarvel.conf" | grep -c '^>' || true)
check "only the listening address and the origin are set" test "$changed" -eq 2

said=$(nginx -t -e "$work/error.log" -c "$work/nginx.conf" 2>&1) || true
echo "$said" | sed 's/^/    /'
check "nginx -t accepts the example as written" grep -q "test is successful" <<<"$said"

nginx -e "$work/error.log" -c "$work/nginx.conf" -g 'daemon off;' &
pids+=($!)
if ! wait_while_running "${pids[-1]}" test -s "$work/nginx.pid"; then
    check "nginx starts with the example" false
else
    check "nginx starts with the example" true
    url="http://127.0.0.1:$cache_port/info.txt"
    for i in 1 2 3; do
        "$info_tool" fetch "$url" "$work/fetched-$i.txt" >"$work/fetch-$i.log" 2>&1 || true
    done
    all_same=yes
    for i in 1 2 3; do
        cmp -s "$root/examples/info.txt" "$work/fetched-$i.txt" || all_same=""
    done
    check "the ticker's client gets the file through the cache, three times" test -n "$all_same"
    hits=$(grep -c '"GET /info.txt' "$work/origin.log" || true)
    check "one request reached the origin, not three (got $hits)" test "$hits" -eq 1
    check "nginx made its cache folder $cache" test -d "$cache"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
