#!/usr/bin/env bash
# What make install puts in place for the desktop, read by the desktop's own tools: the icons
# at their sizes, and the project file type found by name and by content.
# usage: desktop_files_test.sh BUILD_DIR
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null || fail "install"
share=$root/usr/share
id=app.merkalobilder.desktop

for f in bin/merkalobilder share/applications/$id.desktop share/mime/packages/$id.xml \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
  [ -f "$root/usr/$f" ] || fail "not installed: $f"
done
for px in 48 128 256; do
  png=$share/icons/hicolor/${px}x${px}/apps/$id.png
  [ "$(identify -format '%m %w %h' "$png" 2>/dev/null)" = "PNG $px $px" ] || fail "icon $png is no $px px PNG"
done

update-mime-database "$share/mime" || fail "update-mime-database"
export XDG_DATA_DIRS=$share:/usr/share XDG_DATA_HOME=$root/home-data
printf 'MerkaloBilder/2\n\x02\x00\x00\x00{}\nMerkaloBilder.\n' >"$root/bericht"
cp "$root/bericht" "$root/bericht.merkalobilder"
printf 'MerkaloBilder/1\n' >"$root/other.txt"
type_of() { gio info -a standard::content-type "$1" | awk '/standard::content-type/{print $2}'; }
[ "$(type_of "$root/bericht")" = application/x-merkalobilder ] || fail "by content: $(type_of "$root/bericht")"
[ "$(type_of "$root/bericht.merkalobilder")" = application/x-merkalobilder ] || fail "by name"
[ "$(type_of "$root/other.txt")" != application/x-merkalobilder ] || fail "another head taken as a project"
grep -q '<comment xml:lang="de">MerkaloBilder-Projekt</comment>' "$share/mime/application/x-merkalobilder.xml" ||
  fail "no German comment in the database"
echo ok
