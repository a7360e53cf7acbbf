#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on), runs every seed and every input that ever failed, then
# fuzzes each target for SECONDS (default 20). An input that fails is copied into
# fuzz/regressions/TARGET/, where it stays as a regression case once committed.
# Usage: fuzz.sh [SECONDS] [TARGET ...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(list_line_fuzz project_file_fuzz sgf_writer_fuzz geometry_fuzz photo_fuzz)
fi

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DKIVO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
status=0
for target in "${targets[@]}"; do
    seeds="$root/fuzz/seeds/$target"
    regressions="$root/fuzz/regressions/$target"
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target/"
    mkdir -p "$seeds" "$regressions" "$corpus" "$artifacts"
    echo "== $target: seeds and regressions"
    if ! "$build/fuzz/$target" -runs=0 -artifact_prefix="$artifacts" "$seeds" "$regressions"; then
        status=1
    fi
    echo "== $target: fuzzing for $seconds s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$seeds" "$regressions"; then
        status=1
    fi
    for found in "$artifacts"crash-* "$artifacts"leak-* "$artifacts"timeout-* "$artifacts"oom-*; do
        [[ -e "$found" ]] || continue
        cp "$found" "$regressions/"
        echo "$target: failing input kept as $regressions/$(basename "$found")" >&2
        rm "$found"
    done
done
exit "$status"
