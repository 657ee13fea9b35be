#!/usr/bin/env bash
# Runs COMMAND in a network namespace of its own, whose only interface is a loopback one
# that is up. The ticker under test has its info address built in, one port on 127.0.0.1
# for the whole build, so every test that serves it or starts that ticker runs here: its
# server is the only one its ticker can reach, and no other test's ticker reaches it, so
# tests run side by side. Nothing the command starts can reach another network either.
# Made directly as root, otherwise inside a user namespace of the caller's own.
#   own-network.sh COMMAND [ARG...]
set -u
[ $# -gt 0 ] || { echo "usage: own-network.sh COMMAND [ARG...]" >&2; exit 2; }
for namespaces in "--net" "--user --map-current-user --keep-caps --net"; do
    # shellcheck disable=SC2086 # the options are words of their own
    if unshare $namespaces ip link set lo up 2>/dev/null; then
        # shellcheck disable=SC2086
        exec unshare $namespaces bash -c 'ip link set lo up && exec "$@"' own-network "$@"
    fi
done
echo "Bail out! no network namespace of its own could be made for the test (unshare --net):" \
    "run the tests as root, or where unprivileged user namespaces are allowed" >&2
exit 1
