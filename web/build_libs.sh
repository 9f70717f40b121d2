#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, freetype, SDL2_ttf, SDL2_image, SQLite,
# pugixml and libunibreak) from Debian's source packages with Debian's emscripten, into a prefix that is reused
# until one of the versions or this script (the recipe) changes.
#   web/build_libs.sh PREFIX_ROOT      prints the prefix folder on its last line
# Needs root for apt-get (the deb-src entry and the source packages).
set -euo pipefail
root=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}  # JOBS=N limits the parallel jobs
# Binary package -> source package, one pair per library.
LIBS=(libsdl2-dev:libsdl2 libfreetype-dev:freetype libsdl2-ttf-dev:libsdl2-ttf
      libsdl2-image-dev:libsdl2-image libsqlite3-dev:sqlite3 libpugixml-dev:pugixml
      libunibreak-dev:libunibreak)
export NODE_PATH=/usr/share/nodejs  # emscripten's optimiser finds Debian's acorn there

say() { echo "web-libs: $*" >&2; }
fail() { echo "web-libs: $*" >&2; exit 1; }

candidate() { apt-cache policy "$1" | awk '/Candidate:/ { print $2 }'; }

versions=""
for pair in "${LIBS[@]}"; do
    v=$(candidate "${pair%%:*}")
    [ -n "$v" ] && [ "$v" != "(none)" ] || fail "apt knows no version of ${pair%%:*} (run apt-get update)"
    versions+="${pair#*:}=${v%+b[0-9]*} "
done
versions+="emscripten=$(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null || echo none)"
# The recipe is this file alone (it reads no other), so a changed flag builds a new prefix.
recipe=$(sha256sum < "${BASH_SOURCE[0]}" | cut -d' ' -f1)
key=$(printf '%s\n' "$versions" "recipe=$recipe" | sha256sum | cut -c1-12)
prefix="$root/prefix-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# A deb-src entry beside each configured Debian source (same mirror, suites and components),
# unless the machine already has one.
ensure_deb_src() {
    if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
        return 0
    fi
    local out=/etc/apt/sources.list.d/brindlewick-deb-src.sources
    [ "$(id -u)" -eq 0 ] || fail "the source packages need a deb-src entry; run ./dev web as root"
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            [ "$f" = "$out" ] && continue
            # deb822 stanzas that point at Debian's archive, with Types turned into deb-src.
            awk 'BEGIN { RS = ""; ORS = "\n\n" }
                 /(^|\n)Types:[^\n]*deb/ && /debian-archive-keyring|URIs:[^\n]*\/debian/ {
                     sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
        done
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb \(.*\/debian.*\)$/deb-src \1/p' /etc/apt/sources.list
        fi
    } > "$out.tmp"
    if ! grep -qE 'deb-src' "$out.tmp"; then
        rm -f "$out.tmp"
        fail "no Debian source is configured in /etc/apt, so no deb-src entry can be derived"
    fi
    # One-line entries go in a .list file; stanzas in a .sources file.
    if grep -q '^deb-src ' "$out.tmp"; then
        grep '^deb-src ' "$out.tmp" > /etc/apt/sources.list.d/brindlewick-deb-src.list
        grep -v '^deb-src ' "$out.tmp" > "$out.tmp2" || true
        mv "$out.tmp2" "$out.tmp"
    fi
    if grep -q 'Types:' "$out.tmp"; then mv "$out.tmp" "$out"; else rm -f "$out.tmp"; fi
    say "added a deb-src entry derived from the configured Debian sources"
    apt-get update -qq || fail "apt-get update failed, so the source packages cannot be fetched"
}

src="$root/src"
mkdir -p "$src"
# Each source package is fetched into a folder of its own named by the full Debian version, so
# a new revision of the same upstream release is fetched afresh rather than the old one reused.
fetch() {  # fetch SOURCE VERSION -> prints the unpacked folder
    local name=$1 version=$2 holder dir
    holder="$src/${name}_${version//:/%}"
    dir=$(find "$holder" -maxdepth 1 -mindepth 1 -type d 2>/dev/null | head -n1 || true)
    if [ -n "$dir" ] && [ "$(cat "$dir/.fetched" 2>/dev/null)" = "$version" ]; then
        echo "$dir"
        return
    fi
    ensure_deb_src
    say "fetching the source package $name $version"
    rm -rf "$holder"
    mkdir -p "$holder"
    (cd "$holder" && apt-get source -qq --only-source "$name=$version" >&2) ||
        fail "apt-get source $name=$version failed (no network, or no deb-src entry)"
    dir=$(find "$holder" -maxdepth 1 -mindepth 1 -type d)
    [ -n "$dir" ] && [ "$(printf '%s\n' "$dir" | wc -l)" -eq 1 ] ||
        fail "apt-get source $name=$version left no single folder in $holder"
    printf '%s\n' "$version" > "$dir/.fetched"
    # Other versions of this package are not used again.
    find "$src" -maxdepth 1 -mindepth 1 -name "${name}_*" ! -path "$holder" -exec rm -rf {} +
    echo "$dir"
}

version_of() { local p; for p in $versions; do [ "${p%%=*}" = "$1" ] && echo "${p#*=}"; done; }

stage="$prefix.partial"
rm -rf "$stage"
mkdir -p "$stage"
work="$root/work"
rm -rf "$work"
mkdir -p "$work"
ecmake() {  # ecmake NAME SOURCE_DIR [cmake args]
    local name=$1 dir=$2
    shift 2
    say "building $name"
    emcmake cmake -S "$dir" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" \
        -DCMAKE_FIND_ROOT_PATH="$stage" -DBUILD_SHARED_LIBS=OFF "$@" > "$work/$name.log" 2>&1 ||
        { tail -n 30 "$work/$name.log" >&2; fail "configuring $name failed (log: $work/$name.log)"; }
    cmake --build "$work/$name" -j "$jobs" >> "$work/$name.log" 2>&1 ||
        { tail -n 30 "$work/$name.log" >&2; fail "building $name failed (log: $work/$name.log)"; }
    cmake --install "$work/$name" >> "$work/$name.log" 2>&1 ||
        { tail -n 30 "$work/$name.log" >&2; fail "installing $name failed (log: $work/$name.log)"; }
}

d=$(fetch libsdl2 "$(version_of libsdl2)")
ecmake sdl2 "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF

d=$(fetch freetype "$(version_of freetype)")
ecmake freetype "$d" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

d=$(fetch libsdl2-ttf "$(version_of libsdl2-ttf)")
ecmake sdl2_ttf "$d" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_INSTALL=ON

d=$(fetch libsdl2-image "$(version_of libsdl2-image)")
ecmake sdl2_image "$d" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_INSTALL=ON

d=$(fetch pugixml "$(version_of pugixml)")
ecmake pugixml "$d" -DPUGIXML_BUILD_TESTS=OFF

# libunibreak: its few sources compiled for the browser (its configure script predates cross
# compiling with emscripten).
d=$(fetch libunibreak "$(version_of libunibreak)")
say "building libunibreak"
mkdir -p "$work/libunibreak" "$stage/include" "$stage/lib/pkgconfig"
(cd "$work/libunibreak" &&
    for c in linebreak linebreakdata linebreakdef wordbreak wordbreakdata; do
        emcc -O2 -c "$d/src/$c.c" -o "$c.o" || exit 1
    done > "$work/libunibreak.log" 2>&1 && emar rcs libunibreak.a ./*.o) ||
    { tail -n 30 "$work/libunibreak.log" >&2; fail "building libunibreak failed (log: $work/libunibreak.log)"; }
cp "$d"/src/{linebreak,linebreakdef,wordbreak,wordbreakdef}.h "$stage/include/"
cp "$work/libunibreak/libunibreak.a" "$stage/lib/"
cat > "$stage/lib/pkgconfig/libunibreak.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libunibreak
Description: Unicode line and word breaking
Version: $(version_of libunibreak)
Libs: -L\${libdir} -lunibreak
Cflags: -I\${includedir}
PC

# SQLite: the amalgamation is generated natively, then compiled for the browser.
d=$(fetch sqlite3 "$(version_of sqlite3)")
say "building sqlite3"
mkdir -p "$work/sqlite3"
(cd "$work/sqlite3" && "$d/configure" --disable-tcl > "$work/sqlite3.log" 2>&1 &&
    make -j "$jobs" sqlite3.c >> "$work/sqlite3.log" 2>&1) ||
    { tail -n 30 "$work/sqlite3.log" >&2; fail "generating sqlite3.c failed (log: $work/sqlite3.log)"; }
(cd "$work/sqlite3" && emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION >> "$work/sqlite3.log" 2>&1 &&
    emar rcs libsqlite3.a sqlite3.o) ||
    { tail -n 30 "$work/sqlite3.log" >&2; fail "compiling sqlite3 failed (log: $work/sqlite3.log)"; }
mkdir -p "$stage/include" "$stage/lib/pkgconfig"
cp "$work/sqlite3/sqlite3.h" "$stage/include/" || fail "sqlite3 made no sqlite3.h (log: $work/sqlite3.log)"
cp "$work/sqlite3/libsqlite3.a" "$stage/lib/" || fail "sqlite3 made no libsqlite3.a (log: $work/sqlite3.log)"
cat > "$stage/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine
Version: $(version_of sqlite3)
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
PC

# SDL2_image and SDL2_ttf install no .pc file from a static CMake build; the game finds them
# through pkg-config.
pc() {  # pc NAME LIB REQUIRES VERSION
    [ -f "$stage/lib/pkgconfig/$1.pc" ] && return
    cat > "$stage/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for the browser build
Version: $4
Requires: $3
Libs: -L\${libdir} -l$2
Cflags: -I\${includedir}/SDL2
PC
}
pc SDL2_image SDL2_image sdl2 "$(version_of libsdl2-image)"
pc SDL2_ttf SDL2_ttf "sdl2 freetype2" "$(version_of libsdl2-ttf)"

printf '%s\n' $versions > "$stage/VERSIONS"
# The .pc and cmake files name the stage folder; they must name the final one.
grep -rlF "$stage" "$stage" 2>/dev/null | while read -r f; do sed -i "s|$stage|$prefix|g" "$f"; done
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
rm -rf "$work"
say "libraries ready in $prefix"
echo "$prefix"
