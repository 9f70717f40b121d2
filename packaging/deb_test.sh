#!/usr/bin/env bash
# The package's check: unpacked into a temporary root (dpkg -x), the program holds no build path
# and plays e2e scripts headless from there with the source and build trees out of reach (a
# private mount hides them, where the system lets us make one); its settings land in the data
# folder the README names; the menu opens the policy page installed with it; apt resolves its
# dependencies from Debian's packages; lintian; the desktop entry, the AppStream metainfo and the
# man page pass their validators; and the same package built in another folder has the same
# bytes.
#   packaging/deb_test.sh DEB DEB_BUILT_ELSEWHERE SCRIPT...
set -euo pipefail
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
deb=$(absolute "$1")
again=$(absolute "$2")
shift 2
tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
check() {  # check NAME DETAIL COMMAND...
    local name=$1 detail=$2
    shift 2
    if "$@" > "$tmp/out" 2>&1; then
        echo "package $name: ok ($detail)"
    else
        echo "package $name: FAILED ($detail):"
        tail -n 15 "$tmp/out" | sed 's/^/  /'
        failed=$((failed + 1))
    fi
}

dpkg -x "$deb" "$tmp/root"
program="$tmp/root/usr/games/brindlewick"
no_build_path() { [ -x "$program" ] && ! grep -aqF "$tree" "$program"; }
check "program" "/usr/games/brindlewick, no path of $tree in it" no_build_path

mkdir -p "$tmp/scripts"
cp "$@" "$tmp/scripts/"
# Hides the trees when a private mount can be made; says so when it cannot.
hidden() {
    if unshare --mount --fork true 2>/dev/null; then
        unshare --mount --fork sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$tree" "$@"
    else
        echo "(the trees stay visible: no private mount can be made here)"
        "$@"
    fi
}
play() {  # play SCRIPT: the unpacked game, its settings in the default data folder
    local script=$1 switches
    switches=$(sed -n '1s/^#[ \t]*switches://p' "$script")
    rm -rf "$tmp/home"
    # shellcheck disable=SC2086  # the switches line is words, unquoted
    HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" XDG_CACHE_HOME="$tmp/home/cache" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        hidden "$program" --headless --seed 1 --script "$script" $switches ||
        { echo "the game failed with exit code $?"; return 1; }
    [ -s "$tmp/home/data/brindlewick/settings.db" ] ||
        { echo "no settings in $tmp/home/data/brindlewick/"; return 1; }
}
for script in "$tmp"/scripts/*; do
    check "plays $(basename "$script")" "unpacked, headless, the trees hidden" play "$script"
done

# The menu's policy button opens the page installed with the game, as a file: address.
page="$tmp/root/usr/share/games/brindlewick/pages/privacy.html"
policy_page() {
    printf 'wait 1.5\ntap Canvas/startMenu/privacyPolicy\nwait 0.5\n%s\n' \
        'expect Canvas/startMenu/privacyPolicy.activeSelf == true' > "$tmp/policy.script"
    [ -s "$page" ] || { echo "no page $page"; return 1; }
    HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" XDG_CACHE_HOME="$tmp/home/cache" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        hidden "$program" --headless --seed 1 --scene 1 --script "$tmp/policy.script" 2>&1 |
        tee "$tmp/policy.log"
    grep -qF "not opening file://$page" "$tmp/policy.log"
}
check "policy page" "the menu's button opens /usr/share/games/brindlewick/pages/privacy.html" policy_page

# Where the two differ, the files that do.
same_bytes() {
    cmp "$deb" "$again" && return 0
    mkdir -p "$tmp/again"
    dpkg -x "$again" "$tmp/again"
    if diff -rq "$tmp/root" "$tmp/again"; then
        echo "the files are the same; their times, owners or order differ"
    fi
    return 1
}
check "reproducible" "the same bytes as $(basename "$(dirname "$again")")/$(basename "$again"), built in another folder" same_bytes

desktop="$tmp/root/usr/share/applications/com.brindlewick.brindlewick.desktop"
check "desktop entry" "desktop-file-validate, named by the AppStream id" desktop-file-validate "$desktop"
# Any hint fails too, not only an error; the tree's check also finds the desktop entry and the
# icon the metainfo names.
appstream() {
    local out
    out=$(appstreamcli validate --no-net --strict --pedantic \
        "$tmp/root/usr/share/metainfo/com.brindlewick.brindlewick.metainfo.xml" 2>&1 &&
        appstreamcli validate-tree --no-net --strict --pedantic "$tmp/root" 2>&1) ||
        { echo "$out"; return 1; }
    echo "$out"
    ! grep -q '^[EWIP]: ' <<< "$out"
}
check "appstream" "appstreamcli validate and validate-tree --no-net --strict --pedantic, no hint" appstream
man_sections() {
    local page="$tmp/root/usr/share/man/man6/brindlewick.6.gz" section
    for section in NAME SYNOPSIS DESCRIPTION '"EXIT STATUS"' ENVIRONMENT FILES; do
        zgrep -q "^\.SH $section\$" "$page" || { echo "no $section section in $page"; return 1; }
    done
    zgrep -A2 '^\.SH SYNOPSIS$' "$page" | grep -q '^\.B brindlewick$' ||
        { echo "the synopsis does not name the program"; return 1; }
}
check "man page" "its synopsis, description, exit status, environment and files" man_sections

check "dependencies" "apt-get install --simulate" apt-get install --simulate -qq "$deb"
if command -v lintian > /dev/null; then
    # Tags explained in the README's "Install" section are expected; any other fails.
    lint() {
        lintian --fail-on error,warning --suppress-tags-from-file "$tree/packaging/lintian-expected" "$deb"
    }
    check "lintian" "no errors or warnings but those the README explains" lint
else
    echo "package lintian: FAILED (lintian is missing: Debian package lintian)"
    failed=$((failed + 1))
fi
[ "$failed" -eq 0 ]
