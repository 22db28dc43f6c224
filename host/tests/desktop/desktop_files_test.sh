#!/usr/bin/env bash
# What make install puts in place for the desktop, read by the desktop's own tools: the icons
# at their sizes, the project file type found by name and by content, and the Word report's type.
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
project_icon=application-x-merkalobilder
[ -f "$share/icons/hicolor/scalable/mimetypes/$project_icon.svg" ] || fail "no scalable icon for project files"
for px in 48 128 256; do
  for png in "$share/icons/hicolor/${px}x${px}/apps/$id.png" "$share/icons/hicolor/${px}x${px}/mimetypes/$project_icon.png"; do
    [ "$(identify -format '%m %w %h' "$png" 2>/dev/null)" = "PNG $px $px" ] || fail "icon $png is no $px px PNG"
  done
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
# The file manager asks for the type's icons in this order: the program's first.
icons=$(gio info -a standard::icon "$root/bericht.merkalobilder" | sed -n 's/.*standard::icon: //p')
[ "${icons%%,*}" = "$project_icon" ] || fail "project files show: $icons"
grep -q '<comment xml:lang="de">MerkaloBilder-Projekt</comment>' "$share/mime/application/x-merkalobilder.xml" ||
  fail "no German comment in the database"
# The Word report is a type the desktop knows already, under the name the program notes it with in
# the recent files; the program's menu entry does not offer to open it.
word=application/vnd.openxmlformats-officedocument.wordprocessingml.document
printf 'PK\005\006\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$root/Bericht.docx"
[ "$(type_of "$root/Bericht.docx")" = "$word" ] || fail "a Word report is typed $(type_of "$root/Bericht.docx")"
! grep -q "^MimeType=.*$word" "$share/applications/$id.desktop" || fail "the menu entry claims Word files"
echo ok
