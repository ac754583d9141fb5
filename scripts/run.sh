#!/usr/bin/env bash
# Sets up, builds, installs the VST3 into ~/.vst3 and starts the standalone app.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target BrelkEQ_VST3 BrelkEQ_Standalone

artefacts="$root/build/BrelkEQ_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Brelk EQ.vst3"
cp -R "$artefacts/VST3/Brelk EQ.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Brelk EQ.vst3"

if [ -z "${DISPLAY:-}" ]; then
    echo "No X display: the standalone app needs one. Run this from a desktop session," >&2
    echo "or start it on a virtual display: xvfb-run -a \"$artefacts/Standalone/Brelk EQ\"" >&2
    exit 1
fi
exec "$artefacts/Standalone/Brelk EQ"
