#!/usr/bin/env bash
# Installs what the build and the tests need. Fast when everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libssl-dev nlohmann-json3-dev libgtest-dev
  xvfb xauth xdotool chromium
  qpdf poppler-utils libimage-exiftool-perl imagemagick
  # Fuzzing and the sanitizer builds: clang with libFuzzer's runtime; cwebp makes WebP seeds.
  clang libclang-rt-14-dev webp
  # desktop integration and the package: icons, checkers, MIME database, session bus, and a file
  # manager on that bus for the tests (python3-gi)
  librsvg2-bin desktop-file-utils appstream lintian shared-mime-info libglib2.0-bin dbus python3-gi
  # the large-project benchmark's peers: libvips' thumbnailer and img2pdf
  libvips-tools img2pdf
  # outside readers of the exported originals: the ZIP's and the sums' own checkers
  unzip coreutils
  # outside readers of the Word report: python-docx and LibreOffice's converter, with the fonts
  # of Helvetica's and Courier's widths that it sets for the report's fonts
  python3-docx libreoffice-writer-nogui fonts-liberation
)

missing=()
# Node.js may come from elsewhere than Debian; install Debian's only when there is none.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.setup-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
