# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the proxy tests share: a scratch folder ($tmp) and processes ($pids) that go with the
# script, free ports on 127.0.0.1, the info server's name (not "localhost", so that the
# proxy is really used) in the /etc/hosts of the script's own mount namespace, and
# quarvel-info fetch ($info_bin) with exactly the given proxy variables. Source it inside
# that namespace; `logs` lists the files worth showing when a case fails.
tmp=$(mktemp -d)
pids=()
logs=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "${logs[@]}"; do
        [ -f "$log" ] && { echo "--- $log" >&2; tail -20 "$log" >&2; }
    done
    exit 1
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_for_port() {
    for _ in $(seq 1 300); do
        python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' \
            "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "nothing listens on port $1"
}

host=info.quarvel.test
printf '127.0.0.1 localhost\n127.0.0.1 %s\n' "$host" >"$tmp/hosts"
mount --bind "$tmp/hosts" /etc/hosts
getent hosts "$host" | grep -q '^127\.0\.0\.1' || fail "$host does not resolve to 127.0.0.1"

# quarvel-info fetch with exactly the given proxy variables, into a fresh file.
fetch() {
    local url=$1
    shift
    rm -f "$tmp/got.txt"
    set +e
    env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY -u no_proxy -u NO_PROXY \
        "$@" "$info_bin" fetch --timeout 20 "$url" "$tmp/got.txt" >"$tmp/out" 2>&1
    code=$?
    set -e
    echo "  $(tr '\n' '|' <"$tmp/out")"
}

stored() {
    [ "$code" -eq 0 ] || fail "$1: exit code $code: $(cat "$tmp/out")"
    cmp -s "$tmp/got.txt" "$tmp/www/info.txt" || fail "$1: the file was not stored"
}
