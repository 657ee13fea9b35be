#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# One user on two displays with one home (a local session and a remote one): two real
# tickers, each on an Xvfb of its own with openbox, started together, check on the same
# beat. The info server answers each request only after a few seconds, so on every beat
# one ticker's check finds the info file held by the other's download. Both strips show the
# first info, and, once the served file changes, the new headline within one check
# interval (read from the pixels of their title strips); each beat sends one request.
#   one-home.sh QUARVEL PORT
set -u
quarvel=$1
port=$2
source "$(dirname "$0")/lib.sh"

answer_after=5 # s the server waits before it answers: longer than the two starts lie apart

# A file server on 127.0.0.1:PORT that waits before each answer and notes each request in
# $here/requests; it ends by itself after five minutes.
cat >"$here/slow-server.py" <<'PYTHON'
import http.server, os, sys, threading, time
folder, requests, port, delay = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
class Slow(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)
    def do_GET(self):
        with open(requests, "a") as out:
            out.write("%.3f %s\n" % (time.time(), self.path))
        time.sleep(delay)
        super().do_GET()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Slow)
server.daemon_threads = True
threading.Timer(300, lambda: os._exit(0)).start()
print("listening", flush=True)
server.serve_forever()
PYTHON
mkdir -p "$here/served"
printf '[Main]\r\nContent1=Old\r\n' >"$here/served/info.txt"
: >"$here/requests"
python3 -u "$here/slow-server.py" "$here/served" "$here/requests" "$port" "$answer_after" \
    >"$here/server.log" 2>&1 &
pids+=($!)
wait_for grep -q listening "$here/server.log" || bail "the slow server did not start"
requests() { wc -l <"$here/requests"; }

use_home home
start_virtual_desktop 1024x768 || bail "$why"
first_display=$DISPLAY
start_virtual_desktop 1024x768 || bail "$why"
second_display=$DISPLAY

# Both at once, as a local and a remote session of one user may start theirs at login.
DISPLAY=$first_display "$quarvel" >"$here/first.log" 2>&1 &
pids+=($!)
DISPLAY=$second_display "$quarvel" >"$here/second.log" 2>&1 &
pids+=($!)
for display in "$first_display" "$second_display"; do
    DISPLAY=$display wait_for strip_shown || bail "no strip appeared on $display"
done

# How far right the headline in the title strip reaches: the last column, counted from the
# strip's left edge, that holds a dark pixel in the headline's row (the menu button and the
# frame left out); its wording is seen in its width: "Old" ends near 80, the placeholder "No info"
# near 105, the new headline runs beyond 150.
headline_end() { # headline_end DISPLAY
    local shot="$here/shot-${1#:}.png"
    DISPLAY=$1 import -window "$(DISPLAY=$1 strip_id)" "$shot" 2>/dev/null || { echo 0; return; }
    convert "$shot" -crop 168x12+40+4 +repage -colorspace Gray -threshold 40% txt:- |
        awk -F'[,:]' '/black|#000000/ { if ($1 > end) end = $1 } END { print end + 40 }'
}
shows() { # shows DISPLAY old|new: whether that strip's headline is the old or the new one
    local end
    end=$(headline_end "$1")
    case $2 in
    old) [ "$end" -gt 56 ] && [ "$end" -lt 95 ] ;;
    new) [ "$end" -gt 150 ] ;;
    esac
}
# Polls every half second for at most SECONDS until both strips show WHICH headline.
both_show_within() { # both_show_within SECONDS old|new
    local tries=$(($1 * 2))
    for _ in $(seq "$tries"); do
        shows "$first_display" "$2" && shows "$second_display" "$2" && return 0
        sleep 0.5
    done
    return 1
}
headline_seen() { # headline_seen DISPLAY: what that strip shows, for a failed check
    echo "headline ends at $(headline_end "$1")"
}

# The first checks, about a second after the starts: one download, the other check waits
# for it and shows what it left.
both_show_within $((answer_after + 10)) old
check "the first check's info is shown on $first_display" "yes" \
    "$(shows "$first_display" old && echo yes || headline_seen "$first_display")"
check "the first check's info is shown on $second_display" "yes" \
    "$(shows "$second_display" old && echo yes || headline_seen "$second_display")"
check "the first checks of the two tickers sent one request" "1" "$(requests)"

# New info is published; the next beat, at most one check interval (30 s) away, brings it
# to both strips, however the two checks of that beat meet.
printf '[Main]\r\nContent1=A new headline, wider than the old one\r\n' >"$here/served/next.txt"
mv "$here/served/next.txt" "$here/served/info.txt"
both_show_within $((30 + answer_after + 5)) new
check "the new headline is shown on $first_display within one check interval" "yes" \
    "$(shows "$first_display" new && echo yes || headline_seen "$first_display")"
check "the new headline is shown on $second_display within one check interval" "yes" \
    "$(shows "$second_display" new && echo yes || headline_seen "$second_display")"
check "the beat's checks of the two tickers sent one request" "2" "$(requests)"
finish
