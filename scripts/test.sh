#!/usr/bin/env bash
# Builds and runs every test: the formatting check, the whole project (its Debian package built
# from build/ and checked by the package_contents test), the Windows build under Wine
# (scripts/test-windows.sh: Qt for Windows once per machine, the programs, their tests, the
# converter against the Linux one, the download on a COM port, the portable package), then the
# Qt-free core under AddressSanitizer and UndefinedBehaviorSanitizer with the fuzz corpora
# replayed.
#
#   PICTOMA_TEST_WINDOWS=0    leaves the Windows part out (a quicker run while working on Linux
#                             code; CI runs everything)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

# The layout never drifts: every C++ file as clang-format lays it out.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake --preset linux
cmake --build build
ctest --test-dir build --output-on-failure -j2

# On a fresh machine the Windows part builds Qt for Windows first, the one long step of a run.
if [ "${PICTOMA_TEST_WINDOWS:-1}" != 0 ]; then
    windows_start=$SECONDS
    bash scripts/test-windows.sh
    echo "test.sh: the Windows part took $(((SECONDS - windows_start) / 60)) min" \
        "$(((SECONDS - windows_start) % 60)) s"
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DPICTOMA_BUILD_QT=OFF -DPICTOMA_SANITIZE=ON -DPICTOMA_FUZZ=ON -DPICTOMA_BENCH=OFF
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j2
