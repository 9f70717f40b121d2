#!/usr/bin/env bash
# The game's icon: its logo on a square of the menu's colour, with room around it for the round
# and rounded masks that launchers cut icons with.
#   packaging/icon.sh OUT.svg                 the square SVG
#   packaging/icon.sh OUT.png SIZE            a SIZE x SIZE picture (Debian's librsvg2-bin)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
logo="$here/../assets/art/ui/logo.svg"
out=${1:?usage: packaging/icon.sh OUT.svg | OUT.png SIZE}
# The logo is 900x420: 80 % of the square's width, centred.
svg=$(sed -e '1s|<svg [^>]*>|<svg x="100" y="313" width="800" height="373" viewBox="0 0 900 420">|' "$logo")
square() {
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000" viewBox="0 0 1000 1000">' \
        '<rect width="1000" height="1000" fill="#7fbf4d"/>' \
        '<circle cx="500" cy="500" r="400" fill="#a6d672"/>' "$svg" '</svg>'
}
case $out in
*.svg) square > "$out" ;;
*.png)
    size=${2:?usage: packaging/icon.sh OUT.png SIZE}
    [[ $size =~ ^[1-9][0-9]*$ ]] || { echo "icon.sh: '$size' is not a size in pixels" >&2; exit 2; }
    command -v rsvg-convert >/dev/null ||
        { echo "icon.sh: rsvg-convert is missing (Debian package librsvg2-bin)" >&2; exit 2; }
    square | rsvg-convert -w "$size" -h "$size" -o "$out"
    ;;
*) echo "icon.sh: $out is neither .svg nor .png" >&2; exit 2 ;;
esac
