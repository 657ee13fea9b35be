#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What one core of a real web server does with the requests of many tickers. Every ticker
# asks for the whole info file every 30 seconds, over HTTP/1.0 (a new connection each
# time), with "Pragma: no-cache" and no conditional request. This script serves
# examples/info.txt with Debian's nginx-light on 127.0.0.1 (one worker process, pinned to
# one core), loads it with Apache's ab sending the ticker's request byte for byte at a few
# concurrency levels, and prints a table: requests a second, how busy the worker's core
# was, requests a second per fully used core, and what that is in readers per core.
#
# Then it checks examples/nginx-quarvel.conf, the cache to put in front of the file: a
# steady stream of tickers' requests, "Pragma: no-cache" included, for some seconds, and
# how many of them reached the origin server.
#
#   scripts/bench-publish.sh [--seconds N] [--levels "1 10 50 200"]
#
# Installs nginx-light and apache2-utils with apt-get when they are missing (without
# starting Debian's own nginx service). Every server it starts listens on 127.0.0.1 with a
# port the system picks, and is stopped when the script ends. Wants a quiet machine with
# at least two cores: the server on one, ab on another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=15
levels="1 10 50 200"
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/{/^set/d;/^# SPDX-/d;/^$/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) echo "bench-publish.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

# --- what it needs -------------------------------------------------------------------------
# Only the programs: Debian would start an nginx service on port 80 of every interface.
"$root/scripts/install-deps.sh" --no-services nginx-light apache2-utils python3 util-linux procps

source "$root/scripts/desktop.sh" # serve_folder, wait_while_running and stop_all
work=$(mktemp -d)
chmod 755 "$work" # nginx's worker runs as nobody when started by root
made_cache=""
cleanup() {
    trap - EXIT INT TERM
    stop_all
    rm -rf "$work"
    [ -z "$made_cache" ] || rm -rf "$made_cache"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# nginx's worker gets core 0; each other core (up to 8) runs one ab, since one ab process
# uses one core and, on a machine with few cores, is what runs out first. The worker's own
# CPU time then says what a fully used core would answer.
cores=$(nproc)
server_core=0
clients=$((cores - 1))
[ "$clients" -le 8 ] || clients=8
if [ "$clients" -lt 1 ]; then
    clients=1
    client_core() { echo 0; }
    echo "bench-publish.sh: warning: one core only; ab and nginx share it." >&2
else
    client_core() { echo $(($1 + 1)); }
fi

# --- the server: nginx with one worker process ---------------------------------------------
mkdir -p "$work/www" "$work/tmp"
cp "$root/examples/info.txt" "$work/www/info.txt"
chmod -R a+rX "$work/www"
port=$(free_port)
# Debian's own defaults where they matter (sendfile, tcp_nopush, an access log), one worker
# process, as a server that has one core for the file would be set up.
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
worker_cpu_affinity 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 4096; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    keepalive_timeout 65;
    access_log $work/access.log;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    server {
        listen 127.0.0.1:$port;
        root $work/www;
    }
}
CONF
nginx -e "$work/error.log" -p "$work" -c "$work/nginx.conf" -g 'daemon off;' &
pids+=($!)
wait_while_running "${pids[-1]}" test -s "$work/nginx.pid" ||
    { echo "bench-publish.sh: nginx did not start: $(tail -n 3 "$work/error.log")" >&2; exit 1; }
worker=$(pgrep -P "$(cat "$work/nginx.pid")" | head -n 1)
url="http://127.0.0.1:$port/info.txt"

# The ticker's request, byte for byte, as its own client sends it: quarvel-info asks a
# one-shot server here, which keeps what it was sent. ab gets the same header lines in the
# same order, Host without a port, as the ticker sends it to a server on port 80. ab speaks
# HTTP/1.0 and, without -k, opens a new connection for every request, as the ticker does.
info_tool=""
for candidate in "$root/build-package/src/quarvel-info" "$root/build/src/quarvel-info" /usr/bin/quarvel-info; do
    [ -x "$candidate" ] && { info_tool=$candidate; break; }
done
if [ -z "$info_tool" ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" --target quarvel-info >/dev/null
    info_tool="$root/build/src/quarvel-info"
fi
probe_port=$(free_port)
python3 - "$probe_port" "$work/request" <<'PY' &
import socket, sys
server = socket.create_server(("127.0.0.1", int(sys.argv[1])))
server.settimeout(20)
open(sys.argv[2] + ".ready", "w").close()
connection, _ = server.accept()
request = b""
while b"\r\n\r\n" not in request:
    chunk = connection.recv(4096)
    if not chunk:
        break
    request += chunk
open(sys.argv[2], "wb").write(request)
connection.sendall(b"HTTP/1.0 200 OK\r\n\r\n[Info]\r\n")
connection.close()
PY
pids+=($!)
wait_while_running "${pids[-1]}" test -e "$work/request.ready" || true
"$info_tool" fetch "http://127.0.0.1:$probe_port/info.txt" "$work/probe.txt" >/dev/null 2>&1 || true
[ -s "$work/request" ] ||
    { echo "bench-publish.sh: $info_tool fetch sent no request to the probe." >&2; exit 1; }
headers=()
while IFS= read -r line; do
    line=${line%$'\r'}
    [ -n "$line" ] || break
    case "$line" in
    GET\ *) ;; # the request line is ab's own
    Host:*) headers+=(-H "${line%:$probe_port}") ;;
    *) headers+=(-H "$line") ;;
    esac
done <"$work/request"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; } # user + system, in clock ticks
hz=$(getconf CLK_TCK)
size=$(stat -c %s "$work/www/info.txt")

echo "== Machine"
echo "CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $cores cores ($(nproc --all) online)"
echo "Kernel: $(uname -r); $(. /etc/os-release && echo "$PRETTY_NAME")"
echo "Packages: nginx-light $(dpkg-query -W -f='${Version}' nginx-light)," \
    "apache2-utils $(dpkg-query -W -f='${Version}' apache2-utils)"
echo "Load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== The request ab sends (ab -v 2)"
one=$(ab -v 2 -n 1 "${headers[@]}" "$url" 2>&1)
awk '/GET header ==/ { f = 1; next } f == 1 && /^---/ { f = 2; next }
     f == 2 && /^---/ { exit } f == 2 { sub(/\r$/, ""); if ($0 != "") print "    " $0 }' <<<"$one"
echo "Each answer: $(sed -n 's/^Total transferred: *\([0-9]*\).*/\1/p' <<<"$one") bytes, the file and nginx's header lines"
echo
echo "== nginx, one worker pinned to core $server_core; $clients ab process(es), one a core;" \
    "$seconds s per level; info.txt of $size bytes"
shown=""
for header in "${headers[@]}"; do
    [ "$header" = -H ] && shown+=" -H" || shown+=" \"$header\""
done
echo "Command, for each ab process i of K: taskset -c i ab -t $seconds -n 100000000 -c C/K -r$shown $url"
printf '%-11s %9s %7s %10s %10s %14s %17s\n' concurrency requests failed "req/s" "worker CPU" \
    "req/s per core" "readers per core"
for level in $levels; do
    k=$clients
    [ "$level" -ge "$k" ] || k=$level # every ab keeps at least one request open
    before=$(cpu_ticks "$worker")
    start=$(date +%s.%N)
    abs=()
    for i in $(seq 0 $((k - 1))); do
        c=$(((level + i) / k)) # the concurrency split as evenly as it goes
        taskset -c "$(client_core "$i")" ab -t "$seconds" -n 100000000 -c "$c" -r "${headers[@]}" "$url" \
            >"$work/ab.$i" 2>&1 &
        abs+=($!)
    done
    for i in "${!abs[@]}"; do
        wait "${abs[$i]}" || { cat "$work/ab.$i" >&2; exit 1; }
    done
    end=$(date +%s.%N)
    after=$(cpu_ticks "$worker")
    cat "$work"/ab.* | awk -v c="$level" -v cpu="$((after - before))" -v hz="$hz" \
        -v start="$start" -v end="$end" '
        /^Complete requests:/ { n += $3 }
        /^Failed requests:/ { f += $3 }
        /^Non-2xx responses:/ { f += $3 }
        /^Time taken for tests:/ { if ($5 > t) t = $5 }
        END {
            rps = n / t; busy = cpu / hz / (end - start)
            percore = busy > 0 ? n / (cpu / hz) : 0
            printf "%-11d %9d %7d %10.0f %9.0f%% %14.0f %17.0f\n", c, n, f, rps, 100 * busy, percore, percore * 30
        }'
    rm -f "$work"/ab.*
done
echo
echo "req/s: requests answered in full a second. worker CPU: how much of its core the nginx"
echo "worker used. req/s per core: requests for each second of the worker's CPU time, i.e."
echo "what one fully used core answers. readers per core: that times 30, as each ticker asks"
echo "once every 30 seconds."

# --- the cache in front of the file: examples/nginx-quarvel.conf ---------------------------
echo
echo "== examples/nginx-quarvel.conf: a cache in front of the origin"
serve_folder "$work/www" "$work/origin.log" || { echo "bench-publish.sh: $why" >&2; exit 1; }
origin_port=$port
cache_port=$(free_port)
# The example as written, with only its public names put on this machine's loopback
# interface; its cache folder is the one it names (made by nginx, removed at the end when
# this script made it).
cache=$(sed -n 's/^proxy_cache_path \([^ ]*\) .*/\1/p' "$root/examples/nginx-quarvel.conf")
[ -e "$cache" ] || made_cache=$cache
sed -e "s|listen 80;|listen 127.0.0.1:$cache_port;|" \
    -e "s|server info-origin.example.org:80;|server 127.0.0.1:$origin_port;|" \
    "$root/examples/nginx-quarvel.conf" >"$work/quarvel-site.conf"
grep -q "127.0.0.1:$cache_port" "$work/quarvel-site.conf" && grep -q "127.0.0.1:$origin_port" "$work/quarvel-site.conf" ||
    { echo "bench-publish.sh: examples/nginx-quarvel.conf no longer has the lines this check rewrites." >&2; exit 1; }
cat >"$work/cache.conf" <<CONF
worker_processes 1;
pid $work/cache.pid;
error_log $work/cache-error.log;
events { worker_connections 1024; }
http {
    access_log $work/cache-access.log;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    include $work/quarvel-site.conf;
}
CONF
nginx -e "$work/cache-error.log" -p "$work" -c "$work/cache.conf" -g 'daemon off;' &
pids+=($!)
wait_while_running "${pids[-1]}" test -s "$work/cache.pid" ||
    { echo "bench-publish.sh: the cache did not start: $(tail -n 3 "$work/cache-error.log")" >&2; exit 1; }

# 20 tickers' requests a second for 16 seconds, each the ticker's request byte for byte.
python3 - "$cache_port" 16 20 "$size" "$work/request" "$probe_port" <<'PY'
import socket, sys, time, collections
port, duration, rate, size = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
# What the ticker's own client sent the probe, Host without the probe's port.
request = open(sys.argv[5], "rb").read().replace(b":" + sys.argv[6].encode() + b"\r\n", b"\r\n", 1)
seen = collections.Counter()
complete = 0
start = time.monotonic()
n = 0
while time.monotonic() - start < duration:
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(request)
        answer = b""
        while chunk := s.recv(65536):
            answer += chunk
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    status = lines[0].split(b" ")[1]
    cache = next((l.split(b":", 1)[1].strip() for l in lines if l.lower().startswith(b"x-cache:")), b"-")
    seen[(status.decode(), cache.decode())] += 1
    complete += status == b"200" and len(body) == size
    n += 1
    time.sleep(max(0.0, start + n / rate - time.monotonic()))
print(f"{n} requests in {duration:.0f} s, {complete} answered 200 with the whole file;",
      ", ".join(f"{c} {s} {x}" for (s, x), c in sorted(seen.items())))
PY
hits=$(grep -c '"GET /info.txt' "$work/origin.log" || true)
echo "Requests that reached the origin: $hits"

# And the ticker's own client reads what the cache answers.
echo "$info_tool fetch --lint through the cache:"
"$info_tool" fetch --lint "http://127.0.0.1:$cache_port/info.txt" "$work/fetched.txt" 2>&1 |
    grep -v ' is missing' | sed 's/^/    /'
