#!/usr/bin/env bash
# Builds Vekplot, starts it on a virtual X display and uses it as a person
# would (mouse clicks and keys through xdotool), saving a picture of every
# window, to check by eye what a user sees:
#   scripts/screenshot.sh [folder]      (default: screenshots)
# main.png, erfassen.png, auswerten.png, open-dialog.png, open-cancelled.png
# (the message box after the dialog was cancelled), contpan-0.png to
# contpan-2.png (one per tab), fileformer.png, and no-port.png (the message
# box of a machine without a serial port).
# The runs use fresh settings folders, so terminal.cfg and terminal.log beside
# the program stay untouched. The machine is given one (nonexistent) port so
# the acquisition can be opened.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshots}")
build=${VEK_BUILD_DIR:-build-run}

scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_BUILD_TESTS=OFF -DVEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target vekplot
mkdir -p "$out"

export QT_QPA_PLATFORM=xcb OUT=$out PROGRAM=$PWD/$build/vekplot

xvfb-run -a -s "-screen 0 1280x1024x24" bash -euo pipefail -c '
  # The window with this exact title, once it is shown.
  window() {
    local id
    for _ in $(seq 100); do
      id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
      if [ -n "$id" ]; then sleep 0.5; echo "$id"; return; fi
      sleep 0.1
    done
    echo "no window \"$1\"" >&2; exit 1
  }
  # Clicks at content coordinates of a window whose content is $2 pixels high
  # (the menu bar lies above the content).
  click() {
    local id=$1 contentHeight=$2 x=$3 y=$4 HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$id" | grep HEIGHT)"
    # Qt takes a click where the pointer has come to rest.
    xdotool mousemove --window "$id" "$x" $((y + HEIGHT - contentHeight)); sleep 0.3; xdotool click 1
  }
  shot() { import -window "$1" "$OUT/$2.png"; echo "$OUT/$2.png"; }

  start() { VEKPLOT_DIR=$(mktemp -d) "$PROGRAM" & pid=$!; }

  VEKPLOT_SERIAL_PORTS=/dev/ttyVEK-screenshot start
  main=$(window "VEK ZEM-2"); shot "$main" main

  click "$main" 349 81 55                      # "Mess-Erfassung"
  acq=$(window "VEK ZEM-2 Erfassung"); shot "$acq" erfassen
  click "$acq" 470 644 149                     # "Verlassen"

  click "$main" 349 81 92                      # "Mess-Auswertung"
  ev=$(window "VEK ZEM-2  Auswertung"); shot "$ev" auswerten
  click "$ev" 469 69 46                      # "Öffnen": the open dialog
  dialog=$(window "Öffnen"); shot "$dialog" open-dialog
  xdotool key Escape                           # cancelled: the load reports it
  box=$(window "Vekplot"); shot "$box" open-cancelled
  xdotool key Return; sleep 0.5
  click "$ev" 469 69 121                     # "Verlassen"

  click "$main" 349 25 -10                     # the menu "Ablage"
  sleep 0.5; xdotool key Down Down Return      # "Einstellungen..."
  panel=$(window "VEK-ZEM2 Control Panel"); shot "$panel" contpan-0
  click "$panel" 395 150 24; sleep 0.5; shot "$panel" contpan-1   # the second tab
  click "$panel" 395 247 24; sleep 0.5; shot "$panel" contpan-2   # the third tab
  click "$panel" 395 138 250                   # "File Form"
  former=$(window "Vekplot File Former"); shot "$former" fileformer
  kill "$pid"; wait "$pid" 2>/dev/null || true

  VEKPLOT_SERIAL_PORTS= start
  box=$(window "Vekplot"); shot "$box" no-port
  kill "$pid"; wait "$pid" 2>/dev/null || true
'
