#!/usr/bin/env bash
# The Debian package as the desktop sees it once installed: unpacked into a folder of its own,
# its file type and menu entry registered there, a project file is known by its content, names
# the program, and `gio open` starts the unpacked program with the file open.
# usage: package_test.sh PACKAGE.deb   (needs DISPLAY and a session bus)
set -u
deb=$1
pid=""
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

top=$(mktemp -d)
trap 'sleep 0.5; rm -rf "$top" 2>/dev/null || true' EXIT
root=$top/root
dpkg-deb -x "$deb" "$root" || fail "unpack"
share=$root/usr/share
export HOME=$top/home XDG_DATA_HOME=$top/home/data XDG_CONFIG_HOME=$top/home/config XDG_CACHE_HOME=$top/home/cache
export XDG_DATA_DIRS=$share:/usr/share PATH=$root/usr/bin:$PATH
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
update-mime-database "$share/mime" || fail "update-mime-database"
update-desktop-database "$share/applications" || fail "update-desktop-database"
entry=app.merkalobilder.desktop.desktop

# The menu entry without a single hint (one main category, so one place in the menu), and the
# software centre metadata as the centre's own checker reads it.
hints=$(desktop-file-validate "$share/applications/$entry" 2>&1) || fail "desktop-file-validate: $hints"
[ -z "$hints" ] || fail "desktop-file-validate: $hints"
metainfo=$share/metainfo/app.merkalobilder.desktop.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli: $(appstreamcli validate --no-net "$metainfo")"

# Every tool of the marking editor is named where the program is described: the German text by
# the editor's own labels ("Pfeil" in "Pfeilen"), the English ones by their English names.
src=$(cd "$(dirname "$0")/../../.." && pwd)/src
german=$(tr '\n' ' ' <"$metainfo" | sed -n 's/.*<p xml:lang="de">\(.*\)<\/p>.*/\1/p' | tr -s ' ')
english=$(tr '\n' ' ' <"$metainfo" | sed -n 's/.*<description> *<p>\([^<]*\)<\/p>.*/\1/p' | tr -s ' ')
package=$(dpkg-deb -f "$deb" Description | tr '\n' ' ' | tr -s ' ')
labels=$(sed -n 's/.*name="shape" value="[a-z]*"[^>]*><span data-icon="[a-z]*">\([^<]*\)<.*/\1/p' "$src/index.html")
[ "$(echo "$labels" | wc -l)" -ge 7 ] || fail "the editor's tools not found in $src/index.html"
for label in $labels; do
  echo "$german" | grep -qi -- "$label" || fail "the German description does not name \"$label\": $german"
done
for tool in arrows ellipses rectangles numbers "text labels" "freehand lines" "black out|blacks out"; do
  echo "$english" | grep -Eq -- "$tool" || fail "the metainfo does not name \"$tool\": $english"
  echo "$package" | grep -Eq -- "$tool" || fail "the package description does not name \"$tool\": $package"
done

gio mime application/x-merkalobilder | grep -q "$entry" || fail "gio mime: $(gio mime application/x-merkalobilder)"

# A project of one photo, written as the program writes it.
convert -size 40x30 xc:#30a050 "PNG:$top/a.png" || fail "fixture"
node -e '
  const fs = require("fs");
  const [png, out] = process.argv.slice(1);
  const photo = fs.readFileSync(png);
  const manifest = Buffer.from(JSON.stringify({ format: "MerkaloBilder", version: 2, project: "Paket", location: "",
    date: "", author: "", logo: null, perPage: 4, quality: "standard",
    photos: [{ type: "image/png", size: photo.length, caption: "", date: "", marks: [] }] }));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(manifest.length);
  fs.writeFileSync(out, Buffer.concat([Buffer.from("MerkaloBilder/2\n"), length, manifest, photo, Buffer.from("\nMerkaloBilder.\n")]));
' "$top/a.png" "$top/Projekt.merkalobilder" || fail "project fixture"
cp "$top/Projekt.merkalobilder" "$top/ohne-endung"
type_of() { gio info -a standard::content-type "$1" | awk '/standard::content-type/{print $2}'; }
[ "$(type_of "$top/ohne-endung")" = application/x-merkalobilder ] || fail "by content: $(type_of "$top/ohne-endung")"

# gio open starts the unpacked program; the project it opened is then among the recent files.
gio open "$top/Projekt.merkalobilder" || fail "gio open"
id=""
for _ in $(seq 150); do
  # The title names the project once it is open: "Paket – MerkaloBilder".
  id=$(xdotool search --onlyvisible --name 'MerkaloBilder$' 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no window after gio open"
pid=$(xdotool getwindowpid "$id")
[ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$root/usr/bin/merkalobilder")" ] || fail "not the unpacked program"
opened=""
for _ in $(seq 100); do
  grep -q "Projekt.merkalobilder" "$XDG_DATA_HOME/recently-used.xbel" 2>/dev/null && opened=yes && break
  sleep 0.1
done
[ -n "$opened" ] || fail "the project did not open"
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
pid=""
echo ok
