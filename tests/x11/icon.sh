#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The program's icon as the desktop sees it: the real ticker on Xvfb with openbox, its
# strip, Settings and Log windows, each of which must carry the monogram in _NET_WM_ICON
# (EWMH) at the sizes window lists and switchers ask for, pixel for pixel the icon files
# in ICON-FOLDER that the menu entry is installed with. The ticker is built to fetch its
# info file from 127.0.0.1:PORT, where this script serves INFO-FILE.
#   icon.sh QUARVEL PORT INFO-FILE ICON-FOLDER
set -u
quarvel=$1
port=$2
info=$3
icons=$4
source "$(dirname "$0")/lib.sh"

sizes="16 24 32 48 64 128"

# "WxH ..." of each icon in window ID's _NET_WM_ICON, or what differs from the icon file of
# that size: its first pixel that is not the file's. Both sides are compared premultiplied,
# as the program holds its pixels: the straight alpha in _NET_WM_ICON comes from dividing by
# alpha, which rounds exact ties differently on different processors, while premultiplying
# (done here as the program's toolkit does it) is exact everywhere. A transparent pixel is
# 0 premultiplied, whatever colour it carried.
icon_check() { # icon_check ID [ICON-FOLDER]
    xprop -id "$1" -notype -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON >"$here/icon.txt"
    python3 - "$here/icon.txt" "${2:-$icons}" <<'PYTHON'
import subprocess, sys

def premultiplied(argb):
    """ARGB with each colour channel times alpha / 255, rounded as Qt's qPremultiply does."""
    a = argb >> 24 & 0xFF
    value = a << 24
    for shift in (16, 8, 0):
        t = (argb >> shift & 0xFF) * a
        value |= ((t + (t >> 8) + 0x80) >> 8 & 0xFF) << shift
    return value

text = open(sys.argv[1]).read()
values = [int(v) for v in text.split(None, 1)[1].replace(",", " ").split()] if "," in text else []
seen, i = [], 0
while i + 2 <= len(values):
    w, h = values[i], values[i + 1]
    pixels = values[i + 2:i + 2 + w * h]
    i += 2 + w * h
    rgba = subprocess.run(["convert", f"{sys.argv[2]}/quarvel-{w}.png", "-depth", "8", "rgba:-"],
                          capture_output=True).stdout
    wanted = [premultiplied(rgba[k + 3] << 24 | rgba[k] << 16 | rgba[k + 1] << 8 | rgba[k + 2])
              for k in range(0, len(rgba), 4)]
    pixels = [premultiplied(p) for p in pixels]
    differs = [k for k, (a, b) in enumerate(zip(pixels, wanted)) if a != b]
    if w != h or len(pixels) != len(wanted):
        seen.append(f"{w}x{h} (no icon file of this size)")
    elif differs:
        k = differs[0]
        seen.append(f"{w}x{h} (pixel {k % w},{k // w} is {pixels[k]:08x}, the file's {wanted[k]:08x}, premultiplied)")
    else:
        seen.append(f"{w}x{h}")
print(" ".join(seen))
PYTHON
}

expected=$(for s in $sizes; do printf '%sx%s ' "$s" "$s"; done | sed 's/ $//')

use_home home
start_desktop
serve_info
start_ticker
check "the strip carries the monogram at $sizes" "$expected" "$(icon_check "$(strip_id)")"

# The comparison still sees a wrong picture: against icon files mirrored, shifted by one
# pixel, or scaled from another size, every size differs.
wrong_icons() { # wrong_icons KIND: a folder of icon files made wrong that way
    local folder="$here/$1" s
    mkdir -p "$folder"
    for s in $sizes; do
        case $1 in
        mirrored) convert "$icons/quarvel-$s.png" -flop "$folder/quarvel-$s.png" ;;
        shifted) convert "$icons/quarvel-$s.png" -roll +1+0 "$folder/quarvel-$s.png" ;;
        scaled) convert "$icons/quarvel-128.png" -resize "${s}x${s}" "$folder/quarvel-$s.png" ;;
        esac
    done
    echo "$folder"
}
sizes_differing() { grep -o '[0-9]*x[0-9]* (pixel' | wc -l; }
for kind in mirrored shifted; do
    check "a $kind icon is told apart at every size" 6 \
        "$(icon_check "$(strip_id)" "$(wrong_icons $kind)" | sizes_differing)"
done
# The 128 px file is the one scaled from, so it alone matches.
check "an icon scaled from another size is told apart" 5 \
    "$(icon_check "$(strip_id)" "$(wrong_icons scaled)" | sizes_differing)"

open_menu || bail "the menu did not open"
choose_item Settings
wait_for window_shown Settings || bail "the Settings window did not appear"
check "the Settings window carries the monogram at $sizes" "$expected" \
    "$(icon_check "$(window_id Settings)")"

open_menu || bail "the menu did not open"
choose_item "Show log"
wait_for window_shown Log || bail "the Log window did not appear"
check "the Log window carries the monogram at $sizes" "$expected" "$(icon_check "$(window_id Log)")"

finish
