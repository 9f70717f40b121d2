#!/usr/bin/env bash
# Renders every SVG under assets/art/ into one labelled PNG, one section per folder.
# Usage: tools/contact_sheet.sh OUT.png
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUT.png" >&2
  exit 2
fi
out=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
art="$here/../assets/art"
cell=240
cols=6

for tool in rsvg-convert montage convert; do
  command -v "$tool" >/dev/null || { echo "contact_sheet: $tool is missing" >&2; exit 2; }
done
[[ -d $art ]] || { echo "contact_sheet: no folder $art" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Light checkerboard so transparent parts stay visible.
convert -size ${cell}x${cell} pattern:checkerboard -fill white -colorize 70% "$work/checker.png"

mapfile -t files < <(cd "$art" && find . -type f -name '*.svg' | sed 's|^\./||' | LC_ALL=C sort)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "contact_sheet: no SVG files under $art" >&2
  exit 1
fi

failed=0
declare -A seen=()
sections=()
for rel in "${files[@]}"; do
  dir=$(dirname "$rel")
  [[ $dir == . ]] && dir="(top)"
  name=${rel//\//__}
  png="$work/${name%.svg}.png"
  if ! rsvg-convert -a -w "$cell" -h "$cell" "$art/$rel" -o "$work/raw.png" 2>/dev/null; then
    echo "failed to render: assets/art/$rel"
    failed=$((failed + 1))
    continue
  fi
  convert "$work/checker.png" "$work/raw.png" -gravity center -composite "$png"
  if [[ -z ${seen[$dir]+x} ]]; then
    sections+=("$dir")
    seen[$dir]=1
  fi
  printf '%s\0%s\0' "$rel" "$png" >>"$work/list_${dir//\//__}"
done

parts=()
i=0
for dir in "${sections[@]}"; do
  args=()
  while IFS= read -r -d '' label && IFS= read -r -d '' png; do
    args+=(-label "$label" "$png")
  done <"$work/list_${dir//\//__}"
  part="$work/section_$i.png"
  montage "${args[@]}" -tile ${cols}x -geometry "${cell}x${cell}+10+10" \
    -background '#d8d4cc' -pointsize 14 -title "$dir/" "$part"
  parts+=("$part")
  i=$((i + 1))
done

if [[ ${#parts[@]} -gt 0 ]]; then
  mkdir -p "$(dirname "$out")"
  convert "${parts[@]}" -background '#d8d4cc' -gravity west -append +repage -depth 8 "$out"
  echo "contact sheet: $out ($((${#files[@]} - failed)) of ${#files[@]} pictures)"
fi
[[ $failed -eq 0 ]]
