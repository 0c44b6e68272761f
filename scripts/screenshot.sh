#!/usr/bin/env bash
# Builds Vekplot, starts it on a virtual X display and saves a picture of the
# screen, to check by eye what a user would see at start.
#   scripts/screenshot.sh [out.png]      (default: screenshot.png)
# The run uses a fresh settings folder, so terminal.cfg and terminal.log beside
# the program stay untouched. Unless VEKPLOT_SERIAL_PORTS is set, the machine
# is given one (nonexistent) port so the main window is not covered by the
# "no serial port" message; set VEKPLOT_SERIAL_PORTS= to see that message.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshot.png}")
build=${VEK_BUILD_DIR:-build-run}
delay=${VEK_SCREENSHOT_DELAY:-3}

scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_BUILD_TESTS=OFF -DVEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target vekplot

settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
export VEKPLOT_DIR=$settings
export VEKPLOT_SERIAL_PORTS=${VEKPLOT_SERIAL_PORTS-/dev/ttyVEK-screenshot}
export QT_QPA_PLATFORM=xcb
export OUT=$out DELAY=$delay PROGRAM=$PWD/$build/vekplot

xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$PROGRAM" & pid=$!
  sleep "$DELAY"
  if ! kill -0 "$pid" 2>/dev/null; then echo "vekplot ended before the screenshot" >&2; exit 1; fi
  import -window root "$OUT"
  kill "$pid"; wait "$pid" 2>/dev/null || true
'
echo "screenshot: $out"
