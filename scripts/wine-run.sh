#!/usr/bin/env bash
# Runs a Windows program under Wine: the emulator of the windows-mingw build (ctest runs every
# Windows test through it) and of the scripts. The Wine prefix is WINEPREFIX, else one kept in the
# temporary folder; it is prepared once: Wine's first start, the offscreen Qt platform as the
# default and the fonts that platform draws with. Wine passes no QT_* variable to the program,
# so these go into the prefix's user environment in the registry.
#
#   scripts/wine-run.sh program.exe [arguments...]
set -euo pipefail
wine=/usr/lib/wine/wine64
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/pictoma-wine-$(id -u)}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ ! -f "$WINEPREFIX/pictoma-prepared" ]; then
    mkdir -p "$WINEPREFIX"
    # One preparation at a time when ctest starts several tests at once.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/pictoma-prepared" ]; then
        "$wine" wineboot --init >/dev/null 2>&1
        # One folder with the DejaVu fonts and the Chinese ones of the framework's texts.
        mkdir -p "$WINEPREFIX/pictoma-fonts"
        for font in /usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/wqy/*; do
            [ -e "$font" ] && ln -sf "$font" "$WINEPREFIX/pictoma-fonts/"
        done
        fontdir="Z:$(printf '%s' "$WINEPREFIX/pictoma-fonts" | tr / '\\')"
        "$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
        "$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$fontdir" /f >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
        touch "$WINEPREFIX/pictoma-prepared"
    fi
    exec 9>&-
fi
exec "$wine" "$@"
