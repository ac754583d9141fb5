#!/usr/bin/env bash
# Configures and builds every target in Release into ./build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_BASEDIR="$root"
# Lets ccache cache the source files compiled with the precompiled JUCE headers.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
# Remembers each file's hash by its inode and times: otherwise ccache hashes the precompiled
# header (over 300 MB) again for every source file that uses it, which made each compile that
# missed the cache (all of them on a fresh machine) take half as long again.
export CCACHE_INODECACHE=true
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --parallel "${BRELK_JOBS:-$(nproc)}" "$@"
