#!/usr/bin/env bash
# Runs the tests of the loops chosen at run time by the processor's instruction sets
# (the filter of the PathTests in tests/CMakeLists.txt) under user-mode emulation of
# older processors: Haswell-v4 (AVX2, no AVX-512) and Nehalem (SSE4.2, no AVX). An
# instruction wider than the emulated processor has, leaked into a lower path, ends the
# test with SIGILL. Kept out of the CI run: about two minutes per processor in six
# shards on eight cores, several times that on two.
#
# Environment: BRELK_QEMU_CPUS (default "Haswell-v4 Nehalem"), BRELK_QEMU_FILTER (a
# gtest filter instead of the default), BRELK_QEMU_SHARDS (parallel processes per
# processor, default the number of cores). Logs in build/qemu-paths/<cpu>/.
# Exits non-zero when a test failed on any of them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if ! command -v qemu-x86_64 > /dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y qemu-user
fi

"$root/scripts/build.sh" --target BrelkEQUnitTests
binary="$(find "$root/build/tests" -type f -name BrelkEQUnitTests -perm -u+x | head -n 1)"

filter="${BRELK_QEMU_FILTER:-$(sed -n 's/^set(BRELK_PATH_TEST_FILTER "\(.*\)")$/\1/p' "$root/tests/CMakeLists.txt")}"
[ -n "$filter" ] || { echo "no test filter found in tests/CMakeLists.txt" >&2; exit 2; }
shards="${BRELK_QEMU_SHARDS:-$(nproc)}"

# Tests that open windows need an X display.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
    display=(xvfb-run -a -s "-screen 0 2600x1600x24")
fi

status=0
for cpu in ${BRELK_QEMU_CPUS:-Haswell-v4 Nehalem}; do
    logs="$root/build/qemu-paths/$cpu"
    rm -rf "$logs"
    mkdir -p "$logs"
    echo "== qemu-x86_64 -cpu $cpu: $shards shards, filter $filter"
    started=$SECONDS
    pids=()

    for ((shard = 0; shard < shards; ++shard)); do
        mkdir -p "$logs/home$shard" "$logs/tmp$shard"
        HOME="$logs/home$shard" BRELK_TEST_TMP="$logs/tmp$shard" \
        GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
            "${display[@]}" qemu-x86_64 -cpu "$cpu" "$binary" "--gtest_filter=$filter" \
            > "$logs/shard$shard.log" 2>&1 &
        pids+=($!)
    done

    cpu_status=0
    for shard in "${!pids[@]}"; do
        if ! wait "${pids[$shard]}"; then
            cpu_status=1
            echo "shard $shard FAILED: $logs/shard$shard.log"
            grep -E "^\[  FAILED  \]|Illegal instruction|SIGILL" "$logs/shard$shard.log" | sort -u || true
        fi
    done

    passed=$(cat "$logs"/shard*.log | grep -c "^\[       OK \]" || true)
    failed=$(cat "$logs"/shard*.log | grep -cE "^\[  FAILED  \] .*\(" || true)
    echo "== $cpu: $passed passed, $failed failed, $((SECONDS - started)) s"
    grep -h "^Instruction-set path\|^\[  SKIPPED \]" "$logs"/shard*.log | sort | uniq -c || true
    [ "$cpu_status" -eq 0 ] || status=1
done

exit "$status"
