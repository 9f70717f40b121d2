#!/usr/bin/env bash
# Renders every SVG under assets/art/ into one labelled PNG, one section per folder, drawn by the
# engine's own renderer (bw_contact_sheet) so it shows the art as the game draws it.
# Usage: tools/contact_sheet.sh OUT.png
# Exit codes: 0 all drawn, 1 some picture could not be loaded (still written, boxed in magenta),
# 2 bad usage or the tool could not be built.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUT.png" >&2
  exit 2
fi
out=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BW_BUILD_DIR:-$root/build}  # the build folder to use, build/ unless set

command -v cmake >/dev/null || { echo "contact_sheet: cmake is missing" >&2; exit 2; }
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
    { echo "contact_sheet: could not configure $build" >&2; exit 2; }
fi
if ! log=$(cmake --build "$build" --target bw_contact_sheet 2>&1); then
  printf '%s\n' "$log" >&2
  echo "contact_sheet: could not build bw_contact_sheet" >&2
  exit 2
fi

exec "$build/bw_contact_sheet" "$out" "$root/assets/art"
