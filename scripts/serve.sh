# Sourced by the scripts that serve files to a ticker: serve_folder FOLDER LOG starts
# Python's HTTP server on 127.0.0.1 with a port the system picks, appends its process id
# to `pids` and sets `port`; it returns 1 when the server did not start.
serve_folder() {
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$2" 2>&1 &
    pids+=($!)
    port=""
    for _ in $(seq 50); do
        port=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$2" | head -n 1)
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    return 1
}
