#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build"
# Tests that open windows need an X display: run the suite under a virtual one.
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --parallel "$(nproc)"

# The same tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
"$root/scripts/sanitize.sh"
