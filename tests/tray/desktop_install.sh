#!/bin/sh
# `cmake --install` lays out a desktop program: the program with its modules, a link in bin,
# the desktop entry, the icon and the metainfo, all named after the desktop id, and valid.
set -eu
build=$1
id=com.talmerc.brinkel
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT INT TERM
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$1"; exit 1; }
for file in lib/brinkel/brinkel lib/brinkel/brinkel_services.so lib/brinkel/brinkel_gtk_shell.so \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/512x512/apps/$id.png; do
    [ -e "$prefix/$file" ] || fail "missing: $file"
done
[ "$(readlink -f "$prefix/bin/brinkel")" = "$(readlink -f "$prefix/lib/brinkel/brinkel")" ] || fail "bin/brinkel is no link to the program"
grep -qx "Exec=$prefix/bin/brinkel" "$prefix/share/applications/$id.desktop" || fail "the entry starts something else"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the entry names another icon"
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
echo "installed as $id"
