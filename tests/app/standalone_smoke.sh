#!/usr/bin/env bash
# Starts the standalone app under xvfb-run, waits for its window, then asks it to quit
# (SIGINT makes a JUCE app quit through its normal shutdown) and checks the exit status.
set -u
app="$1"
[ -x "$app" ] || { echo "app not built: $app"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/inner.sh" <<'INNER'
set -u
app="$1"
"$app" > "$2/app.log" 2>&1 &
pid=$!
found=0
for _ in $(seq 1 120); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Brelk EQ"'; then found=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
if [ "$found" != 1 ]; then
    echo "no window titled \"Brelk EQ\" appeared"; cat "$2/app.log"; kill -9 "$pid" 2>/dev/null; exit 1
fi
echo "window shown"
sleep 1
kill -INT "$pid"
for _ in $(seq 1 80); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
if kill -0 "$pid" 2>/dev/null; then
    echo "app did not quit"; kill -9 "$pid"; exit 1
fi
wait "$pid"
status=$?
echo "app exited with status $status"
exit "$status"
INNER

HOME="$work" XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/inner.sh" "$app" "$work"
