#!/usr/bin/env bash
# Builds build/merkalobilder_1.0.0_<arch>.deb from what `make install` puts under /usr, with
# the dependencies dpkg-shlibdeps finds in the executable.
# usage: scripts/make-deb.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
version=1.0.0
arch=$(dpkg --print-architecture)
work=$build/deb
root=$work/src/debian/merkalobilder
rm -rf "$work"
mkdir -p "$root"

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/merkalobilder"
doc=$root/usr/share/doc/merkalobilder
install -m 644 host/linux/debian/copyright "$doc/copyright"
gzip -9n <host/linux/debian/changelog >"$doc/changelog.gz"
find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +
chmod 755 "$root/usr/bin/merkalobilder"

# dpkg-shlibdeps reads the package names from a debian/control beside it.

printf 'Source: merkalobilder\n\nPackage: merkalobilder\nArchitecture: any\n' >"$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O "$root/usr/bin/merkalobilder" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "no dependencies found" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: merkalobilder
Version: $version
Architecture: $arch
Maintainer: MerkaloBilder <kontakt@merkalobilder.app>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends, shared-mime-info, hicolor-icon-theme
Section: graphics
Priority: optional
Homepage: https://merkalobilder.app
Description: photo documentation as a PDF report or project file
 MerkaloBilder gathers photos, puts them in page order, captions them, marks
 details with arrows, ellipses, rectangles, numbers, text labels and freehand
 lines, blacks out what must not be shared, and creates an A4 PDF report with
 the project data. The whole project is saved as a project file and opened
 again. Everything stays on the computer: no account, no network. The
 interface is German.
CONTROL
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

out=$build/merkalobilder_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
echo "$out"
