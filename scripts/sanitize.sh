#!/usr/bin/env bash
# Builds the unit tests and the cross-process instance test a second time with
# AddressSanitizer and UndefinedBehaviorSanitizer (GCC's) into ./build-sanitize and runs them.
# The product's own code is instrumented, JUCE's is not (see CMakeLists.txt). The host tests
# run in the ordinary build only: under the sanitizer they would add a second copy of JUCE
# and the VST3 wrapper, both uninstrumented, around the same processor code that the unit
# tests already drive; the build would not fit a two-core CI machine's time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-sanitize"
export CCACHE_BASEDIR="$root"
# Lets ccache cache the source files compiled with the precompiled JUCE headers.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
# Remembers each file's hash by its inode and times: otherwise ccache hashes the precompiled
# header (over 300 MB) again for every source file that uses it, which made each compile that
# missed the cache (all of them on a fresh machine) take half as long again.
export CCACHE_INODECACHE=true

started=$SECONDS
# JUCE's module sources and the embedded images stay uninstrumented: their objects come
# from the Release build in ./build (see BRELK_RELEASE_OBJECTS in CMakeLists.txt), built
# first where it is missing or out of date.
if [ -f "$root/build/CMakeCache.txt" ]; then
    cmake --build "$root/build" --parallel "${BRELK_JOBS:-$(nproc)}" --target BrelkEQ
else
    "$root/scripts/build.sh" --target BrelkEQ
fi

flags="-O1 -g0 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_C_FLAGS_SANITIZE="$flags" \
    -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DBRELK_BUILD_BENCH=OFF \
    -DBRELK_RELEASE_OBJECTS="$root/build"
cmake --build "$build" --parallel "${BRELK_JOBS:-$(nproc)}" --target BrelkEQUnitTests BrelkEQInstanceSharing
echo "== the sanitiser build took $((SECONDS - started)) s"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# Neither the standalone app nor the host test program is built here: their tests run in
# the ordinary build only. Tests that open windows need an X display: a virtual one of their
# own, never whatever server answers where DISPLAY points (or at :0, JUCE's fallback).
xvfb-run -a -s "-screen 0 2600x1600x24" ctest --output-on-failure --parallel "$(nproc)" -E '^(StandaloneSmoke|E2E\..*|BrelkEQHostTests_NOT_BUILT)$'
