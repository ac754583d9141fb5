#!/usr/bin/env bash
# Builds the unit and host tests a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC's) into ./build-sanitize and runs them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-sanitize"
export CCACHE_BASEDIR="$root"
# Lets ccache cache the source files compiled with the precompiled JUCE headers.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

flags="-O1 -g0 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_C_FLAGS_SANITIZE="$flags" \
    -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DBRELK_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target BrelkEQUnitTests BrelkEQHostTests BrelkEQInstanceSharing

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# The standalone app is not built for the sanitiser: its smoke test and the end-to-end
# tests run in the ordinary build only.
ctest --output-on-failure --parallel "$(nproc)" -E '^(StandaloneSmoke|E2E\..*)$'
