#!/usr/bin/env bash
# Builds the portable Windows package, pictoma-windows-<version>.zip in build-windows/: the three
# programs (static, each runs alone), the editor's help file beside the editor, the manual pages
# as text, and a README for Windows. Builds Qt for Windows and the programs when needed.
# Prints the path of the zip file on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
version="$(sed -nE 's/^project\(Pictoma VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)"
name="pictoma-windows-$version"

bash scripts/build-qt-windows.sh >/dev/null
[ -f build-windows/CMakeCache.txt ] || cmake --preset windows-mingw >/dev/null
cmake --build build-windows --target pictoma pictoma-convert vantrel >/dev/null

stage="$(mktemp -d "${TMPDIR:-/tmp}/pictoma-package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
dir="$stage/$name"
mkdir -p "$dir/manual"
for exe in shell/pictoma.exe tools/pictoma-convert.exe downloader/vantrel.exe; do
    x86_64-w64-mingw32-strip -o "$dir/$(basename "$exe")" "build-windows/$exe"
done

# Text files with Windows line ends, for Notepad and every other Windows editor.
crlf() { sed 's/\r$//; s/$/\r/'; }
crlf <shell/readme.txt >"$dir/readme.txt"
for page in pictoma pictoma-convert vantrel; do
    sed "s/@VERSION@/$version/g" "docs/man/$page.1" >"$stage/$page.1"
    MANWIDTH=80 man --no-hyphenation --no-justification -E UTF-8 -l "$stage/$page.1" 2>/dev/null |
        col -bx | crlf >"$dir/manual/$page.txt"
    [ -s "$dir/manual/$page.txt" ] || { echo "package-windows: no text from $page.1" >&2; exit 1; }
done
crlf >"$dir/README-Windows.txt" <<TEXT
Pictoma $version for Windows (64-bit)

pictoma.exe          the bitmap editor for 128 x 64 terminal screens
pictoma-convert.exe  the converter for the command line (pictoma-convert --help)
vantrel.exe          sends a lookup data file to a hand-held terminal over a serial port

Each program runs on its own: no installation and no other files are needed. Unpack the
folder anywhere (a USB stick will do) and start the programs from there.

- The editor keeps its settings in the registry, under HKEY_CURRENT_USER\\Software.
- Vantrel keeps vantrel.ini beside vantrel.exe. Give it the port as on its command line,
  for example "vantrel shop.txt,2,5,0" for COM2 at 9600 bit/s, or any port with
  "vantrel --device COM7 shop.txt". Without a file it asks for one and for the port.
- readme.txt is the editor's help (Help > Topics); the manual folder holds the manual
  pages of the three programs as text.

There is no installer: to remove the programs, delete the folder (and vantrel.ini with it).
TEXT

out="$root/build-windows/$name.zip"
rm -f "$out"
(cd "$stage" && zip -q -r -X "$out" "$name")
echo "$out"
