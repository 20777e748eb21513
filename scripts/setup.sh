#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the Qt programs need.
# Non-interactive, meant for root on a fresh Debian 12; does nothing when all are present.
# The -dev packages of libjpeg-turbo, libpng, giflib, libwebp and libtiff build the direct
# decoders; libjpeg-turbo-progs (djpeg) and hyperfine are what the decoding benchmark compares with.
# fonts-wqy-microhei draws the Chinese framework texts; fonts-unifont is the pixel font the Text
# tool offers first (an outline font whose strokes lie on whole pixels at 16 px); python3-pil is
# the independent decoder the tests compare the bitmap reader with. dpkg-dev (dpkg-shlibdeps),
# man-db, desktop-file-utils, appstream and lintian build and check the Debian package.
# The Windows build: the MinGW-w64 cross compiler, its zlib, Wine to run the programs and tests,
# Xvfb for the editor's real window, zip/unzip for the portable package; and a deb-src entry, so
# that scripts/build-qt-windows.sh can fetch Qt's sources with apt-get source (written by copying
# the machine's own Debian entry with "Types: deb-src"; nothing else in /etc/apt is touched).
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins
    libgl-dev qt6-image-formats-plugins libqt6svg6 zlib1g-dev
    libjpeg62-turbo-dev libpng-dev libgif-dev libwebp-dev libtiff-dev
    libgtest-dev libgmock-dev libbenchmark-dev libjpeg-turbo-progs hyperfine
    xvfb xauth xdg-utils
    fonts-wqy-microhei fonts-unifont
    python3-pil
    dpkg-dev binutils gzip man-db desktop-file-utils appstream lintian
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 xz-utils zip unzip
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# A deb-src entry for Debian's own archive, unless one is there already.
sources_written=0
if ! grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/; then
    debian_entry="$(grep -lsE 'debian-archive-keyring|/debian' /etc/apt/sources.list.d/*.sources |
        head -n 1 || true)"
    if [ -n "$debian_entry" ]; then
        sed -E 's/^Types:.*$/Types: deb-src/' "$debian_entry" |
            $SUDO tee /etc/apt/sources.list.d/pictoma-deb-src.sources >/dev/null
        sources_written=1
    elif [ -f /etc/apt/sources.list ] && grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
        sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list |
            $SUDO tee /etc/apt/sources.list.d/pictoma-deb-src.list >/dev/null
        sources_written=1
    else
        echo "setup: no Debian entry in /etc/apt to copy as deb-src; Qt for Windows needs one" >&2
    fi
fi

[ ${#missing[@]} -eq 0 ] && [ "$sources_written" -eq 0 ] && exit 0
$SUDO apt-get update -q
[ ${#missing[@]} -eq 0 ] || $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
