#!/usr/bin/env bash
# Packs a build configured with -DBW_PACKAGE=ON (and built) into a Debian package.
#   packaging/build_deb.sh BUILD_DIR OUT_DIR     prints the package's path on its last line
# Needs Debian's dpkg-dev (dpkg-shlibdeps works out the libraries it depends on).
# Reproducible: every time in the package is SOURCE_DATE_EPOCH (by default the last commit's
# time), so one commit gives the same bytes from any folder.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "build_deb: $build is not a configured build" >&2; exit 1; }
grep -q '^BW_PACKAGE:BOOL=ON' "$build/CMakeCache.txt" ||
    { echo "build_deb: $build is not configured with -DBW_PACKAGE=ON" >&2; exit 1; }
arch=$(dpkg --print-architecture)
revision=1
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here/.." log -1 --format=%ct 2>/dev/null || date +%s)}
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] ||
    { echo "build_deb: SOURCE_DATE_EPOCH is a time in seconds, not '$SOURCE_DATE_EPOCH'" >&2; exit 1; }

root=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$root" "$work"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip > "$work/install.log" ||
    { cat "$work/install.log" >&2; exit 1; }
# The compiler's version notes (.comment) say nothing a player needs.
objcopy --remove-section=.comment "$root/usr/games/brindlewick"

doc="$root/usr/share/doc/brindlewick"
mkdir -p "$doc"
cp "$here/copyright" "$doc/copyright"
{
    echo "brindlewick ($version-$revision) unstable; urgency=medium"
    echo
    echo "  * Built from the game's source tree."
    echo
    echo " -- Brindlewick developers <developers@brindlewick.invalid>  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$doc/changelog.Debian.gz"

# The libraries the program links, as Debian package dependencies.
mkdir -p "$work/debian"
printf 'Source: brindlewick\n\nPackage: brindlewick\nArchitecture: any\n' > "$work/debian/control"
shlibs=$(cd "$work" && dpkg-shlibdeps -O "$root/usr/games/brindlewick" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "build_deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
cat > "$root/DEBIAN/control" <<CONTROL
Package: brindlewick
Version: $version-$revision
Architecture: $arch
Maintainer: Brindlewick developers <developers@brindlewick.invalid>
Installed-Size: $(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, fonts-dejavu-core
Recommends: fonts-droid-fallback, xdg-utils
Section: games
Priority: optional
Description: casual game about milking farm animals
 Drag the teats down, the bucket fills, milk splashes. Cow, goat, sheep,
 camel, elk and horse; a free mode and seven timed levels; flavoured milk,
 dairy products and an automatic milking machine.
CONTROL
find "$root" -type d -exec chmod 0755 {} +
find "$root/usr/share" -type f -exec chmod 0644 {} +
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k 2) > "$root/DEBIAN/md5sums"
find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
deb="$out/brindlewick_${version}-${revision}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" > /dev/null
echo "$deb"
