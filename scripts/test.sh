#!/usr/bin/env bash
# Sets up, builds and runs every test.
#
# Order: set-up; the ordinary Release build (./build); the unit and instance tests
# built again with AddressSanitizer and UndefinedBehaviorSanitizer (./build-sanitize) and
# run; then every test of the ordinary build, last, so that its summary ends the output.
# Both suites always run; the script fails when either failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Each phase's duration, so that a slow one shows (the whole must fit a two-core CI machine's
# time). scripts/sanitize.sh reports its build's; each suite's is ctest's "Total Test time".
phase_started=$SECONDS
phase_took() { echo "== $1 took $((SECONDS - phase_started)) s"; phase_started=$SECONDS; }

"$root/scripts/setup.sh" || exit 1
phase_took "set-up"
"$root/scripts/build.sh" || exit 1
phase_took "the Release build"

sanitize_status=0
"$root/scripts/sanitize.sh" || sanitize_status=$?
if [ "$sanitize_status" -ne 0 ]; then
    echo "The sanitiser suite FAILED (exit $sanitize_status); the ordinary suite runs all the same." >&2
else
    echo "The sanitiser suite passed."
fi
echo "== everything before the ordinary suite took $SECONDS s"

# Tests that open windows need an X display: run the suite under a virtual one.
cd "$root/build" || exit 1
ordinary_status=0
xvfb-run -a -s "-screen 0 2600x1600x24" ctest --output-on-failure --parallel "$(nproc)" || ordinary_status=$?

[ "$sanitize_status" -eq 0 ] && [ "$ordinary_status" -eq 0 ]
