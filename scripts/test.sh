#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$root/build" -j "$(nproc)"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)")

# The Debian package: built, checked by lintian and unpacked.
bash "$root/scripts/package-check.sh" "$root/build"

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer. Qt and fontconfig
# keep allocations until exit, so leak reports are off. KIVO_SKIP_SANITIZERS=1 skips it.
if [[ "${KIVO_SKIP_SANITIZERS:-0}" != 1 ]]; then
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
        -DKIVO_SANITIZE=ON
    cmake --build "$root/build-asan" -j "$(nproc)" --target all
    (cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)")
fi

# The fuzz targets: every seed and every input that ever failed, then a short bounded run of
# each. scripts/fuzz.sh SECONDS fuzzes as long as one likes. KIVO_SKIP_FUZZ=1 skips it.
if [[ "${KIVO_SKIP_FUZZ:-0}" != 1 ]]; then
    bash "$root/scripts/fuzz.sh" "${KIVO_FUZZ_SECONDS:-20}"
fi
