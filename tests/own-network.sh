#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs COMMAND in a network namespace of its own, whose only interface is a loopback one
# that is up. The ticker under test has its info address built in, one port on 127.0.0.1
# for the whole build, so every test that serves it or starts that ticker runs here: its
# server is the only one its ticker can reach, and no other test's ticker reaches it, so
# tests run side by side. Nothing the command starts can reach another network either.
#
# With --processes, also in a PID namespace of its own, with a /proc and a /tmp of its own,
# for a test that must count processes it did not start itself (those a session manager or a
# screen reader starts): there every process it can see is one of its own. /tmp goes with it
# because X servers tell a display number in use by the process number in its lock file
# there: one outside would take this namespace's numbers for those of ended servers and start
# on the same display (writing the same keymap file). The folders of the machine's /tmp that
# the command works in (its working folder, its home, TMPDIR, the paths it is given: a
# checkout or a build under /tmp) are bound into the new one, so that it still finds them; it
# sees nothing else of the machine's /tmp, and nothing it writes there is seen outside. When
# COMMAND ends, or is killed by a
# test's time limit, everything in the namespace ends. Where no PID namespace can be made,
# it says why and ends with 77, which the tests that need one count as skipped or failed.
#
# Made directly as root, otherwise inside a user namespace of the caller's own.
#   own-network.sh [--processes] COMMAND [ARG...]
set -u
processes=""
if [ "${1:-}" = --processes ]; then
    processes=yes
    shift
fi
[ $# -gt 0 ] || { echo "usage: own-network.sh [--processes] COMMAND [ARG...]" >&2; exit 2; }

# The namespaces' options for unshare, and what to do inside them first.
inside='ip link set lo up && exec "$@"'
extra=()
if [ -n "$processes" ]; then
    # The machine's /tmp stays reachable through an open descriptor while the new one is
    # mounted over it, for the folders to bind back.
    inside='ip link set lo up || exit 1
        exec 9</tmp
        mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
        for path in "$PWD" "${HOME:-}" "${TMPDIR:-}" "$@"; do
            case $path in /tmp/?*) ;; *) continue ;; esac
            top=${path#/tmp/}
            top=${top%%/*}
            { [ -e "/proc/self/fd/9/$top" ] && [ ! -e "/tmp/$top" ]; } || continue
            if [ -d "/proc/self/fd/9/$top" ]; then mkdir "/tmp/$top"; else : >"/tmp/$top"; fi
            mount --no-canonicalize --bind "/proc/self/fd/9/$top" "/tmp/$top" || exit 1
        done
        exec 9<&-
        cd "$PWD" || exit 1
        exec "$@"'
    extra=(--pid --fork --kill-child --mount-proc)
fi
for namespaces in "--net" "--user --map-current-user --keep-caps --net"; do
    # shellcheck disable=SC2086 # the options are words of their own
    if unshare $namespaces "${extra[@]}" bash -c "$inside" own-network true 2>/dev/null; then
        # shellcheck disable=SC2086
        exec unshare $namespaces "${extra[@]}" bash -c "$inside" own-network "$@"
    fi
done
if [ -n "$processes" ]; then
    echo "skipped: no PID namespace of its own can be made here (unshare --pid): run the tests" \
        "as root, or where unprivileged user namespaces are allowed"
    exit 77
fi
echo "Bail out! no network namespace of its own could be made for the test (unshare --net):" \
    "run the tests as root, or where unprivileged user namespaces are allowed" >&2
exit 1
