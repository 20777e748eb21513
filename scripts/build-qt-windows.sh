#!/usr/bin/env bash
# Builds a static, minimal Qt 6.4.2 for 64-bit Windows (MinGW-w64) once per machine, into a cache
# outside the project's tree: Core, Gui, Widgets, PrintSupport, Test, SerialPort, Svg, the image
# formats the import reads (png, jpeg, gif, bmp, webp, tiff, svg) and the windows and offscreen
# platform plugins. No OpenGL, D-Bus, SQL or network.
#
# The sources are Debian's source packages (apt-get source, which needs a deb-src entry; see
# scripts/setup.sh). Where the archive lacks a module's tarball, Qt's own release tarball of the
# same version is taken from PICTOMA_THIRD_PARTY (default: ../shared/third-party beside the
# checkout). Host tools (moc, rcc, uic) are the build machine's Qt 6.4.2 (qt6-base-dev-tools).
#
# A stamp in the prefix records what determines the build: the Qt version, the configure options
# (with the toolchain file's settings) and the identity of the sources (the Debian source packages'
# files and checksums as apt would fetch them, and the checksums of the release tarballs present).
# When it matches, nothing is done; the rest of this script (comments, progress output) and the
# folders of the checkout and the prefix are not part of it. The stamp is text, in
# pictoma-build-stamp.txt in the prefix. The build tree lies in the temporary folder and is
# removed once Qt is installed; after a failure or an interruption, the next run with the same
# stamp resumes it.
# Prints the prefix on its last line of output.
#
#   scripts/build-qt-windows.sh            build when needed
#   PICTOMA_QT_WINDOWS=<dir>               where to install (default: the user's cache)
#   PICTOMA_JOBS=<n>                       parallel jobs (default: every core)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
qt_version=6.4.2
prefix="${PICTOMA_QT_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/pictoma/qt-${qt_version}-mingw}"
third_party="${PICTOMA_THIRD_PARTY:-$root/../shared/third-party}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs="${PICTOMA_JOBS:-$(nproc)}"
host=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

# The configure options of every module. Bundled third-party code everywhere (nothing of the MinGW
# sysroot but Windows' own libraries). direct2d stays on: without it 6.4.2's windows platform
# plugin does not link. Without OpenGL, dynamicgl must be off too, or that plugin does not
# compile. Debian's tarball lacks the Wintab headers, hence no tablet events.
common_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    "${host[@]}")
qtbase_options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix"
    -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF -DFEATURE_system_libb2=OFF
    -DFEATURE_system_sqlite=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF
    -DFEATURE_testlib=ON -DFEATURE_printsupport=ON -DFEATURE_widgets=ON)
# tiff and webp from their bundled copies; no JPEG 2000 or MNG (no bundled copy of either).
qtimageformats_options=(-DFEATURE_system_tiff=OFF -DFEATURE_system_webp=OFF -DFEATURE_jasper=OFF
    -DFEATURE_mng=OFF)
modules=(qtbase:qt6-base qtimageformats:qt6-imageformats qtsvg:qt6-svg qtserialport:qt6-serialport)

# The identity of one module's sources: the files apt-get source would fetch (name, size,
# checksum; no host name) and the checksum of Qt's release tarball when the third-party folder
# has it.
source_identity() {
    local module=$1 package=$2 tarball
    apt-get source --print-uris -q "$package" 2>/dev/null | sed -n "s/^'[^']*' /  /p" || true
    tarball="$third_party/${module}-everywhere-src-${qt_version}.tar.xz"
    if [ -f "$tarball" ]; then
        echo "  $(basename "$tarball") $(sha256sum "$tarball" | cut -d' ' -f1)"
    fi
}

# What determines the build; a change in any line rebuilds. The toolchain file and the prefix are
# named by role, not by folder, so that every checkout on the machine shares one build.
stamp_text="$(
    echo "qt ${qt_version} mingw-w64 static"
    echo "toolchain:"
    grep -vE '^[[:space:]]*(#|$)' "$toolchain" | sed 's/^/  /'
    echo "configure (every module): ${common_options[*]}"
    echo "configure qtbase: ${qtbase_options[*]}"
    echo "configure qtimageformats: ${qtimageformats_options[*]}"
    for entry in "${modules[@]}"; do
        echo "sources of ${entry%%:*}:"
        source_identity "${entry%%:*}" "${entry#*:}"
    done
)"
stamp_text="${stamp_text//"$toolchain"/<toolchain>}"
stamp_text="${stamp_text//"$prefix"/<prefix>}"
if [ -f "$prefix/pictoma-build-stamp.txt" ] && [ "$(cat "$prefix/pictoma-build-stamp.txt")" = "$stamp_text" ]; then
    echo "Qt for Windows is up to date in:"
    echo "$prefix"
    exit 0
fi

start=$SECONDS
say() { printf '[build-qt-windows %3d:%02d] %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$*"; }

work="${TMPDIR:-/tmp}/pictoma-qt-windows-build-$(id -u)"
resuming=0
if [ -f "$work/stamp" ] && [ "$(cat "$work/stamp")" = "$stamp_text" ]; then
    resuming=1
    say "resuming the build in $work"
else
    rm -rf "$work"
    mkdir -p "$work/src" "$work/build"
    printf '%s' "$stamp_text" >"$work/stamp"
fi

# Unpacks one module's sources into $work/src/<module>: Debian's source package when the archive
# has all of it, else Qt's release tarball from the third-party folder.
fetch() {
    local module=$1 package=$2 dir
    [ -d "$work/src/$module" ] && return 0
    say "sources of $module"
    if (cd "$work/src" && apt-get source -q "$package" >"$work/apt-$module.log" 2>&1); then
        dir="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | head -n 1)"
    else
        local tarball="$third_party/${module}-everywhere-src-${qt_version}.tar.xz"
        if [ ! -f "$tarball" ]; then
            cat "$work/apt-$module.log" >&2
            echo "build-qt-windows: no sources for $module: apt-get source $package failed" \
                "and $tarball is missing" >&2
            exit 1
        fi
        say "  (the archive lacks it: taking $(basename "$tarball"))"
        mkdir "$work/src/$module.unpack"
        tar -xJf "$tarball" -C "$work/src/$module.unpack"
        dir="$(find "$work/src/$module.unpack" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    fi
    [ -n "$dir" ] && [ -d "$dir" ] || { echo "build-qt-windows: $module: nothing unpacked" >&2; exit 1; }
    mv "$dir" "$work/src/$module"
}

# Builds one configured tree with a progress line every 10 %, keeping the whole log; on failure
# the end of the log is shown.
build() {
    local module=$1 log="$work/build/$1.log"
    say "building $module ($jobs jobs)"
    if ! cmake --build "$work/build/$module" --parallel "$jobs" 2>&1 | tee "$log" | awk -v m="$module" '
        match($0, /^\[[0-9]+\/[0-9]+\]/) {
            split(substr($0, 2, RLENGTH - 2), n, "/")
            p = int(n[1] * 10 / n[2]); if (p > last) { last = p; printf "  %s %d %%\n", m, p * 10; fflush() }
        }'; then
        tail -n 60 "$log" >&2
        echo "build-qt-windows: building $module failed" >&2
        exit 1
    fi
    cmake --install "$work/build/$module" >"$work/build/$module-install.log" 2>&1 ||
        { tail -n 30 "$work/build/$module-install.log" >&2; exit 1; }
}

configure() {
    local module=$1; shift
    [ -f "$work/build/$module/build.ninja" ] && return 0
    say "configuring $module"
    if ! "$@" -S "$work/src/$module" -B "$work/build/$module" "${common_options[@]}" \
        >"$work/build/$module-configure.log" 2>&1; then
        tail -n 60 "$work/build/$module-configure.log" >&2
        echo "build-qt-windows: configuring $module failed" >&2
        exit 1
    fi
}

for entry in "${modules[@]}"; do
    fetch "${entry%%:*}" "${entry#*:}"
done

[ "$resuming" -eq 1 ] || rm -rf "$prefix"
mkdir -p "$prefix"

configure qtbase cmake "${qtbase_options[@]}"
build qtbase

configure qtimageformats "$prefix/bin/qt-cmake" "${qtimageformats_options[@]}"
build qtimageformats
for module in qtsvg qtserialport; do
    configure "$module" "$prefix/bin/qt-cmake"
    build "$module"
done

printf '%s' "$stamp_text" >"$prefix/pictoma-build-stamp.txt"
rm -rf "$work"
say "done: Qt ${qt_version} for Windows in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
