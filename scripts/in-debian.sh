#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs COMMAND (by default an interactive bash) inside a root of another Debian release, to
# build and test Quarvel there as on this machine: in the folder you are in (the checkout's
# top folder when you are outside it), with the checkout at the same absolute path inside, so
# that build paths and $(pwd) are the same inside and out.
#   scripts/in-debian.sh RELEASE [COMMAND [ARG...]]
#   scripts/in-debian.sh 13 cmake -S . -B build-debian13/build -G Ninja
#   scripts/in-debian.sh 13          # a shell inside, to reproduce a failure by hand
# The root for Debian 13 is build-debian13/root in the checkout; keep its build trees beside
# it (build-debian13/build). The first run makes it with debootstrap (minbase) from the Debian
# archive and the security archive this machine's apt sources name (installing debootstrap
# when it is missing); it is kept between runs. Every run installs in it whatever of
# `scripts/install-deps.sh --tests` is missing; it also upgrades it (apt-get update and
# dist-upgrade) when install-deps.sh changed since the last upgrade or that was more than a
# day ago. Nothing that the root's packages install starts a service.
# The command runs as root, with all of root's capabilities, in mount and PID namespaces of
# its own (no daemon: unshare and pivot_root): the root is the root of its mount namespace, so
# that tests can make namespaces of their own inside it (user namespaces refuse a chroot).
# It has its own /proc, /dev (null, zero, full, random, urandom, tty, fuse, this machine's
# pseudo-terminals and a /dev/shm of its own), /tmp and /run, this machine's /sys, resolv.conf
# and hosts file, and a clean environment: PATH, HOME=/root, USER, TERM, LANG=C.UTF-8 and the
# QUARVEL_*, sanitizer, CTest and CI variables. Every process it started ends with it.
# It needs root (or sudo without a password, which it then uses).
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd -P)
me=$(basename "$0")

# Runs its arguments as pid 1 of the new PID namespace, in the new mount namespace: makes the
# root a mount point of its own, mounts what a system has in it, moves into it with
# pivot_root, then runs the command from the working folder.
in_namespace() { # in_namespace ROOT CHECKOUT GIT-FOLDER WORKING-FOLDER COMMAND...
    local root=$1 checkout=$2 git=$3 workdir=$4 node file
    shift 4
    mount --bind "$root" "$root"
    mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs -o nosuid,mode=755 dev "$root/dev"
    for node in null zero full random urandom tty fuse; do
        [ -c "/dev/$node" ] || continue
        touch "$root/dev/$node"
        mount --bind "/dev/$node" "$root/dev/$node"
    done
    # This machine's pseudo-terminals, so that the terminal this runs in is a terminal inside.
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount --bind /dev/pts "$root/dev/pts"
    # A ptmx of its own: the kernel finds the pseudo-terminals to open beside the node that was
    # opened, which for a bound node would be this machine's /dev. This machine's pts/ptmx
    # may be closed to all but root (ptmxmode=000).
    mknod -m 666 "$root/dev/ptmx" c 5 2 2>/dev/null || ln -s pts/ptmx "$root/dev/ptmx"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    mount -t tmpfs -o nosuid,nodev,mode=1777 shm "$root/dev/shm"
    mount -t tmpfs -o nosuid,nodev,mode=1777 tmp "$root/tmp"
    mount -t tmpfs -o nosuid,nodev,mode=755 run "$root/run"
    mkdir -m 1777 "$root/run/lock"
    # This machine's name servers, for apt, and its hosts file, which names this machine (the
    # root shares its host name): read-only, so that nothing inside changes them outside.
    for file in resolv.conf hosts; do
        [ -e "/etc/$file" ] || continue
        if [ ! -f "$root/etc/$file" ] || [ -L "$root/etc/$file" ]; then
            rm -f "$root/etc/$file"
            touch "$root/etc/$file"
        fi
        mount --bind "/etc/$file" "$root/etc/$file"
        mount -o remount,bind,ro "$root/etc/$file"
    done
    mkdir -p "$root$checkout"
    mount --bind "$checkout" "$root$checkout"
    if [ -n "$git" ]; then
        mkdir -p "$root$git"
        mount --bind "$git" "$root$git"
    fi
    # The old root goes on the root's /mnt for a moment, and away.
    cd "$root"
    pivot_root . mnt
    cd /
    umount -l /mnt
    cd "$workdir"
    # Not exec: bash stays pid 1, which reaps what the command leaves behind.
    set +e
    "$@"
}

# What enter() below runs in the new namespaces: this script again, with this first argument.
if [ "${1:-}" = --in-namespace ]; then
    shift
    in_namespace "$@"
    exit
fi

# The Debian release each number names; a new one needs only its line here (and its package
# names in install-deps.sh).
declare -A suites=([13]=trixie)

fail() {
    echo "$me: $*" >&2
    exit 1
}

release=${1:-}
if [ -z "$release" ]; then
    echo "usage: scripts/in-debian.sh RELEASE [COMMAND [ARG...]]   (RELEASE: ${!suites[*]})" >&2
    exit 2
fi
[ -n "${suites[$release]:-}" ] ||
    fail "no root for Debian \"$release\": the releases it knows are ${!suites[*]}"
suite=${suites[$release]}
shift
[ $# -gt 0 ] || set -- bash

# What the command inside is given of this environment: these variables, and a clean rest.
passed=()
while IFS= read -r name; do
    case $name in
    TERM | QUARVEL_* | ASAN_OPTIONS | LSAN_OPTIONS | UBSAN_OPTIONS | TSAN_OPTIONS | CTEST_* | \
        CMAKE_BUILD_PARALLEL_LEVEL | CI)
        passed+=("$name=${!name}")
        ;;
    esac
done < <(compgen -e)
clean_env=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
    USER=root LOGNAME=root LANG=C.UTF-8 "${passed[@]}")

if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
        fail "needs root to make the Debian $release root and its namespaces: run it as root or with sudo"
    fi
    exec sudo -n env "${passed[@]}" "$0" "$release" "$@"
fi
unshare --mount --pid --fork true 2>/dev/null ||
    fail "cannot make mount and PID namespaces here (unshare --mount --pid failed): it needs CAP_SYS_ADMIN"

area=$checkout/build-debian$release
rootfs=$area/root
unfinished=$area/root.unfinished
stamps=$rootfs/var/lib/in-debian
mkdir -p "$area"
# One run at a time makes or upgrades the root; the command itself runs without the lock.
exec 9>"$area/lock"
flock 9

# The first URI of the apt sources that offer SUITE, in deb822 .sources or one-line files.
archive_for() { # archive_for SUITE
    local want=$1 sources=() lists=()
    sources=(/etc/apt/sources.list.d/*.sources)
    lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    {
        for file in "${sources[@]}"; do
            [ -r "$file" ] || continue
            awk -v want="$want" '
                function flush(  n, i, s, u) {
                    if (found) return
                    if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no") {
                        n = split(suites, s, " ")
                        for (i = 1; i <= n; i++)
                            if (s[i] == want) { split(uris, u, " "); print u[1]; found = 1; return }
                    }
                    types = uris = suites = enabled = key = ""
                }
                /^#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^[ \t]/ { if (key == "uris") uris = uris " " $0; else if (key == "suites") suites = suites " " $0; next }
                {
                    key = tolower($0); sub(/:.*/, "", key)
                    value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                    if (key == "types") types = value
                    else if (key == "uris") uris = value
                    else if (key == "suites") suites = value
                    else if (key == "enabled") enabled = tolower(value)
                }
                END { flush() }' "$file"
        done
        for file in "${lists[@]}"; do
            [ -r "$file" ] || continue
            awk -v want="$want" '
                $1 == "deb" {
                    i = 2
                    if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                    if ($(i + 1) == want) print $i
                }' "$file"
        done
    } | sed 's:/*$::' | head -n 1
}

make_root() {
    local codename mirror security started
    # The archives this machine uses for its own release. (Elsewhere than Debian: Debian's.)
    codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null | tr -d '"')
    mirror=$(archive_for "$codename")
    security=$(archive_for "$codename-security")
    mirror=${mirror:-http://deb.debian.org/debian}
    security=${security:-http://deb.debian.org/debian-security}

    command -v debootstrap >/dev/null || "$checkout/scripts/install-deps.sh" debootstrap ||
        fail "debootstrap is missing and could not be installed (scripts/install-deps.sh debootstrap)"
    command -v debootstrap >/dev/null || fail "debootstrap is missing"
    if [ -e "$unfinished" ]; then
        echo "Removing the unfinished Debian $release root of an earlier run"
        rm -rf --one-file-system "$unfinished"
    fi
    echo "Making the Debian $release root in $rootfs from $mirror ($suite, minbase)"
    started=$(date +%s)
    # In a mount namespace of its own, so that what debootstrap mounts in the new root (/proc,
    # /sys) goes away with it even when it is interrupted.
    unshare --mount --propagation private \
        debootstrap --variant=minbase --components=main "$suite" "$unfinished" "$mirror" \
        >"$area/debootstrap.log" 2>&1 ||
        fail "debootstrap failed; its log: $area/debootstrap.log (last line: $(tail -n 1 "$area/debootstrap.log"))"

    local keyring=/usr/share/keyrings/debian-archive-keyring.pgp
    [ -e "$unfinished$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    rm -f "$unfinished/etc/apt/sources.list"
    cat >"$unfinished/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: $keyring

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: $keyring
EOF
    # Only what install-deps.sh names and what that needs; no downloaded package is kept, and
    # no translated package descriptions are fetched.
    cat >"$unfinished/etc/apt/apt.conf.d/90in-debian" <<EOF
APT::Install-Recommends "false";
APT::Keep-Downloaded-Packages "false";
Acquire::Languages "none";
EOF
    # No service starts in the root on installing or upgrading: the tests start their own.
    printf '#!/bin/sh\nexit 101\n' >"$unfinished/usr/sbin/policy-rc.d"
    chmod 755 "$unfinished/usr/sbin/policy-rc.d"
    [ -s "$unfinished/etc/hosts" ] ||
        printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
            >"$unfinished/etc/hosts"
    # Shown in the prompt of bash inside (Debian's /etc/bash.bashrc reads it).
    echo "debian$release" >"$unfinished/etc/debian_chroot"
    mkdir -p "$unfinished/var/lib/in-debian"
    # Complete: from now on it is the root.
    mv "$unfinished" "$rootfs"
    echo "Made the Debian $release root in $(($(date +%s) - started)) s"
}

# Runs COMMAND... inside the root, from WORKING-FOLDER.
enter() { # enter WORKING-FOLDER COMMAND...
    local workdir=$1 git
    shift
    # A worktree's git folder lies outside the checkout: it comes along, so that git works.
    git=$(git -C "$checkout" rev-parse --path-format=absolute --git-common-dir 2>/dev/null) || git=""
    case $git in "$checkout"/*) git="" ;; esac
    env -i "${clean_env[@]}" unshare --mount --propagation private --pid --fork --kill-child -- \
        /bin/bash "$checkout/scripts/in-debian.sh" --in-namespace \
        "$rootfs" "$checkout" "$git" "$workdir" "$@"
}

[ -d "$rootfs" ] || make_root

# Upgraded when install-deps.sh changed since the last upgrade or a day after it.
deps_hash=$(sha256sum "$checkout/scripts/install-deps.sh" | cut -d' ' -f1)
upgrade=""
[ "$(cat "$stamps/install-deps.sha256" 2>/dev/null)" = "$deps_hash" ] || upgrade=yes
[ -n "$(find "$stamps/upgraded" -mmin -1440 2>/dev/null)" ] || upgrade=yes
# A changed configuration file keeps the root's own version, without asking.
# shellcheck disable=SC2016 # expanded by the bash inside
prepare='set -e
apt=(-o DPkg::Lock::Timeout=900 -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
if [ -n "$1" ]; then
    echo "Upgrading the Debian root"
    apt-get "${apt[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive apt-get "${apt[@]}" -y -qq dist-upgrade
fi
"$2/scripts/install-deps.sh" --tests'
started=$(date +%s)
if enter / bash -c "$prepare" prepare "$upgrade" "$checkout"; then
    if [ -n "$upgrade" ]; then
        echo "$deps_hash" >"$stamps/install-deps.sha256"
        touch "$stamps/upgraded"
        echo "Brought the Debian $release root up to date in $(($(date +%s) - started)) s"
    fi
else
    # Offline, say: the root is still there to work in, as it is; the next run tries again.
    echo "$me: could not bring the Debian $release root up to date (see above); going on with it as it is" >&2
fi
exec 9>&-

workdir=$(pwd -P)
case $workdir/ in "$checkout"/*) ;; *) workdir=$checkout ;; esac
enter "$workdir" "$@"
