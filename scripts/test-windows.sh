#!/usr/bin/env bash
# The Windows part of scripts/test.sh: Qt for Windows (built once per machine), the three programs
# and the tests cross-built with the windows-mingw preset, and all of it run under Wine:
#   - every Windows test executable (ctest, through scripts/wine-run.sh);
#   - pictoma-convert.exe against the Linux build's pictoma-convert, byte for byte, on the bitmap
#     corpus and on generated pictures, and on a path outside any ANSI code page;
#   - vantrel.exe end to end on a COM port mapped to a pseudo-terminal (vantrel_wine_tests);
#   - pictoma.exe opening a bitmap named on its command line, offscreen, and exiting cleanly;
#   - the portable package: it unpacks and each program answers --version.
# Needs the Linux build in build/ (scripts/test.sh makes it first).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
start=$SECONDS
say() { printf '[test-windows %3d:%02d] %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$*"; }

bash scripts/build-qt-windows.sh
say "Qt for Windows ready"

cmake --preset windows-mingw >/dev/null
cmake --build build-windows
say "built the Windows programs and tests"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/pictoma-windows-test.XXXXXX")"
export WINEPREFIX="$scratch/wine"
export WINEDEBUG=-all
# Wine turns the Unix command line into Windows' wide one by the locale: UTF-8 here.
export LC_ALL=C.UTF-8
cleanup() {
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT
wine() { "$root/scripts/wine-run.sh" "$@"; }
wine cmd /c exit 0
say "Wine prefix prepared"

# Every stage runs even when the tests fail; the script fails at the end.
failed=()
ctest --test-dir build-windows --output-on-failure -j2 || failed+=("Windows tests under Wine")
cases=$(grep -cE '^\[       OK \]' build-windows/Testing/Temporary/LastTest.log || true)
say "Windows tests run under Wine: $cases test cases passed"

# --- pictoma-convert.exe gives the Linux build's bytes -------------------------------------------
linux_convert="$root/build/tools/pictoma-convert"
windows_convert="$root/build-windows/tools/pictoma-convert.exe"
pictures="$scratch/pictures"
mkdir -p "$pictures"
corpus="$root/../shared/bmpsuite"
if [ -d "$corpus" ]; then
    for sub in g q; do
        [ -d "$corpus/$sub" ] && cp "$corpus/$sub"/*.bmp "$pictures/" 2>/dev/null || true
    done
fi
/usr/bin/python3 "$root/tools/tests/make_pictures.py" "$pictures"
count=$(find "$pictures" -maxdepth 1 -type f | wc -l)

compare() {
    local label=$1
    shift
    local status_linux=0 status_windows=0
    rm -rf "$scratch/linux" "$scratch/windows"
    mkdir -p "$scratch/linux" "$scratch/windows"
    (cd "$pictures" && "$linux_convert" "$@" -O "$scratch/linux" * >/dev/null 2>&1) ||
        status_linux=$?
    (cd "$pictures" && wine "$windows_convert" "$@" -O ../windows * >/dev/null 2>&1) ||
        status_windows=$?
    if [ "$status_linux" -ne "$status_windows" ]; then
        echo "pictoma-convert $label: exit status $status_linux on Linux, $status_windows on Windows" >&2
        exit 1
    fi
    if ! diff -r "$scratch/linux" "$scratch/windows" >&2; then
        echo "pictoma-convert $label: the Windows build wrote other bytes" >&2
        exit 1
    fi
    printf '  %-34s %3d outputs identical\n' "$label" "$(find "$scratch/linux" -type f | wc -l)"
}
say "pictoma-convert.exe against the Linux build on $count pictures"
compare "source text (-f c)" -f c
compare "export form (-f c-export)" -f c-export
compare "PBM (-f pbm -t 100)" -f pbm -t 100
compare "PNG screen (-f png --screen)" -f png --screen
compare "import, Floyd-Steinberg, fit" --import --fit --dither floyd-steinberg -f pbm

# A name outside any ANSI code page, in and out, through Windows' wide command line.
mkdir -p "$scratch/Ordner ß"
cp "$pictures/generated-gradient-24.bmp" "$scratch/Ordner ß/图片 ü.bmp"
(cd "$scratch" && wine "$windows_convert" -f pbm -o "Ordner ß/图片 ü.pbm" "Ordner ß/图片 ü.bmp")
"$linux_convert" -f pbm -o "$scratch/linux.pbm" "$scratch/Ordner ß/图片 ü.bmp"
cmp "$scratch/linux.pbm" "$scratch/Ordner ß/图片 ü.pbm"
# And given as a Windows path, with drive letter and backslashes.
winpath="Z:$(printf '%s' "$scratch/Ordner ß/图片 ü.bmp" | tr / '\\')"
wine "$windows_convert" -f pbm "$winpath" >"$scratch/windows-path.pbm"
cmp "$scratch/linux.pbm" "$scratch/windows-path.pbm"
say "pictoma-convert.exe: same bytes; wide-character and Windows paths"

# --- vantrel.exe end to end ----------------------------------------------------------------------
VANTREL_WINDOWS_EXE="$root/build-windows/downloader/vantrel.exe" \
    "$root/build/downloader/vantrel_wine_tests"
say "vantrel.exe sent a file on COM7 (a pseudo-terminal) under Wine"

# --- pictoma.exe opens a bitmap from its command line, offscreen, and exits ----------------------
(cd "$scratch" && wine "$root/build-windows/shell/pictoma.exe" -platform offscreen \
    --exit-when-shown "Ordner ß/图片 ü.bmp" >"$scratch/smoke.txt" 2>&1) || {
    cat "$scratch/smoke.txt" >&2
    echo "pictoma.exe: the offscreen smoke test failed" >&2
    exit 1
}
# The main window's title names the picture it opened.
grep -q "图片 ü.bmp" "$scratch/smoke.txt" || { cat "$scratch/smoke.txt" >&2; exit 1; }
say "pictoma.exe opened a bitmap offscreen and exited: $(head -n 1 "$scratch/smoke.txt")"

# --- the portable package -----------------------------------------------------------------------
zip="$(bash scripts/package-windows.sh | tail -n 1)"
mkdir -p "$scratch/unpacked"
unzip -q "$zip" -d "$scratch/unpacked"
for program in pictoma pictoma-convert vantrel; do
    exe="$(find "$scratch/unpacked" -name "$program.exe" | head -n 1)"
    [ -n "$exe" ] || { echo "$zip: no $program.exe" >&2; exit 1; }
    version="$(wine "$exe" --version 2>&1 | tr -d '\r')"
    case "$version" in
    *[0-9].[0-9]*) echo "  $program.exe --version: $version" ;;
    *) echo "$program.exe --version said: $version" >&2; exit 1 ;;
    esac
done
say "$(basename "$zip") unpacks and every program answers --version"
if [ ${#failed[@]} -gt 0 ]; then
    say "FAILED: ${failed[*]}"
    exit 1
fi
say "Windows part done"
