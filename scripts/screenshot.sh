#!/usr/bin/env bash
# Builds the standalone app and writes a picture of its editor, with a few bands set, to
# docs/editor.png (or the file given). Needs no display: the app runs on its own virtual
# one. Usage: scripts/screenshot.sh [OUTPUT.png [WIDTH HEIGHT]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
output="$(realpath -m "${1:-$root/docs/editor.png}")"
shift || true

"$root/scripts/build.sh" --target BrelkEQ_Standalone
mkdir -p "$(dirname "$output")"
python3 "$root/tests/e2e/screenshot.py" "$root/build/BrelkEQ_artefacts/Release/Standalone/Brelk EQ" "$output" "$@"
