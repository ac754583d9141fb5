#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

# The unit, host and instance tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (a second build, in build-sanitize).
"$root/scripts/sanitize.sh"

# Every test of the ordinary build. Tests that open windows need an X display: run the
# suite under a virtual one.
cd "$root/build"
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --parallel "$(nproc)"
