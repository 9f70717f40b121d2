#!/usr/bin/env bash
# The game's icon (packaging/icon.svg: a drop of milk falling into a pail, flat colours, no
# words, so that it reads at 48 pixels), with room around the emblem for the round and rounded
# masks that launchers cut icons with.
#   packaging/icon.sh OUT.svg                 the SVG itself
#   packaging/icon.sh OUT.png SIZE            a SIZE x SIZE picture (Debian's librsvg2-bin)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
icon="$here/icon.svg"
out=${1:?usage: packaging/icon.sh OUT.svg | OUT.png SIZE}
case $out in
*.svg) cp "$icon" "$out" ;;
*.png)
    size=${2:?usage: packaging/icon.sh OUT.png SIZE}
    [[ $size =~ ^[1-9][0-9]*$ ]] || { echo "icon.sh: '$size' is not a size in pixels" >&2; exit 2; }
    command -v rsvg-convert >/dev/null ||
        { echo "icon.sh: rsvg-convert is missing (Debian package librsvg2-bin)" >&2; exit 2; }
    rsvg-convert -w "$size" -h "$size" -o "$out" "$icon"
    ;;
*) echo "icon.sh: $out is neither .svg nor .png" >&2; exit 2 ;;
esac
