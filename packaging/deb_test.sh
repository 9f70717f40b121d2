#!/usr/bin/env bash
# The package's check: unpacked into a temporary root (dpkg -x), the program holds no build path
# and plays e2e scripts headless from there with the source and build trees out of reach (a
# private mount hides them, where the system lets us make one); its settings land in the data
# folder the README names; the menu opens the policy page installed with it; apt resolves its
# dependencies from Debian's packages; lintian.
#   packaging/deb_test.sh DEB SCRIPT...
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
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
