#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer into ./build-tsan and runs the tests that
# use a second thread: the kernel workers, readers of the band designs on another
# thread, and the processor in every mode (its workers run beside the audio path).
# No suppressions. Exits non-zero when a test fails or ThreadSanitizer reports.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tsan"
export CCACHE_BASEDIR="$root"

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=thread"
cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=Tsan \
    -DCMAKE_C_FLAGS_TSAN="$flags" \
    -DCMAKE_CXX_FLAGS_TSAN="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS_TSAN="-fsanitize=thread" \
    -DCMAKE_SHARED_LINKER_FLAGS_TSAN="-fsanitize=thread" \
    -DCMAKE_MODULE_LINKER_FLAGS_TSAN="-fsanitize=thread" \
    -DBRELK_BUILD_BENCH=OFF
cmake --build "$build" --parallel "${BRELK_JOBS:-$(nproc)}" --target BrelkEQUnitTests

tests="EQEngineDesignCopy.*:FilterDesign.Readers*:PhaseFixTest.*:PhaseProcessorTest.*:Processor*:NonFiniteParameters.*:AudioThread*"
binary="$(find "$build/tests" -type f -name BrelkEQUnitTests -perm -u+x | head -n 1)"
work="$build/tsan-run"
mkdir -p "$work/home" "$work/tmp"

export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=4"
# ThreadSanitizer needs the address layout it expects; newer kernels randomise more.
run=("$binary" "--gtest_filter=$tests")
if command -v setarch > /dev/null; then
    run=(setarch "$(uname -m)" -R "${run[@]}")
fi
HOME="$work/home" BRELK_TEST_TMP="$work/tmp" "${run[@]}"
