#!/usr/bin/env bash
# Builds the Debian package from this build folder and checks what it installs,
# its control fields, that its desktop entry and AppStream file validate, and
# that lintian finds nothing to say about it.
set -u
source "$(dirname "$0")/../support/required_tool.sh"
require_tool cpack dpkg-deb desktop-file-validate appstreamcli lintian
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
passed=0 failed=0
check() {
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/vistrel_*_amd64.deb 2>/dev/null | head -n1)
check "a package was made" test -f "$deb"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tavorix \
         ./usr/share/applications/org.example.Vistrel.desktop \
         ./usr/share/metainfo/org.example.Vistrel.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/org.example.Vistrel.svg \
         ./usr/share/icons/hicolor/48x48/apps/org.example.Vistrel.png \
         ./usr/share/icons/hicolor/256x256/apps/org.example.Vistrel.png \
         ./usr/share/man/man1/tavorix.1.gz \
         ./usr/share/doc/vistrel/copyright \
         ./usr/share/doc/vistrel/changelog.gz; do
    check "installs $f" grep -qxF "$f" <<<"$files"
done
check "installs nothing else than bin and share" \
    test -z "$(grep -vE '^\./usr/(bin|share)?(/|$)|^\./$' <<<"$files")"

check "package name" test "$(dpkg-deb -f "$deb" Package)" = vistrel
check "version" test "$(dpkg-deb -f "$deb" Version)" = 1.2
check "section" test "$(dpkg-deb -f "$deb" Section)" = graphics
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libx11-6 libxext6 libxrandr2 libc6; do
    check "depends on $lib (from the binary)" grep -q "$lib" <<<"$depends"
done

dpkg-deb -x "$deb" "$out/root"
check "desktop entry validates" desktop-file-validate \
    "$out/root/usr/share/applications/org.example.Vistrel.desktop"
check "AppStream metadata validates" appstreamcli validate --no-net \
    "$out/root/usr/share/metainfo/org.example.Vistrel.metainfo.xml"
check "the desktop entry names the installed program" \
    grep -qx 'Exec=tavorix' "$out/root/usr/share/applications/org.example.Vistrel.desktop"

check "the desktop entry names the window's class" \
    grep -qx 'StartupWMClass=Vistrel' "$out/root/usr/share/applications/org.example.Vistrel.desktop"
check "the manual page names the command" \
    bash -c "zcat '$out/root/usr/share/man/man1/tavorix.1.gz' | grep -q '^tavorix \\\\- Vistrel'"
check "the changelog's latest entry is this version" \
    bash -c "zcat '$out/root/usr/share/doc/vistrel/changelog.gz' | head -n1 | grep -q '^vistrel (1.2) '"

check "the desktop entry is in the Utility and Accessibility menus only" \
    grep -qx 'Categories=Utility;Accessibility;' "$out/root/usr/share/applications/org.example.Vistrel.desktop"

# lintian, pedantic tags included: a tag allowed here needs its reason beside it.
# (None is allowed now.)
allowed_tags=()
lintian --pedantic --display-level '>=pedantic' "$deb" >"$out/lintian.log" 2>&1
lintian_status=$?
# 0 or 1 (tags found); anything else is lintian failing to check the package.
check "lintian checked the package (status $lintian_status)" test "$lintian_status" -le 1
tags=$(grep -E '^[EWIPX]: ' "$out/lintian.log" || true)
for tag in "${allowed_tags[@]}"; do tags=$(grep -vF ": $tag" <<<"$tags" || true); done
check "lintian reports no error, warning, info or pedantic tag" test -z "$tags"
grep -E '^[EWIPX]: ' "$out/lintian.log" || true

echo "$passed passed, $failed failed"
exit $((failed > 0))
