#!/usr/bin/env bash
# Builds Vekplot, starts it on a virtual X display and uses it as a person
# would (mouse clicks and keys through xdotool), saving a picture of every
# window, to check by eye what a user sees:
#   scripts/screenshot.sh [folder] [language]   (default: screenshots, 0)
# The language is the setting's index: 0 German, 1 English, 2 French, 3 Spanish.
# main.png, erfassen.png, auswerten.png, open-dialog.png, open-cancelled.png
# (the message box after the dialog was cancelled), auswerten-loaded.png (a
# measurement file loaded) with auswerten-tooltip.png (the pointer resting on
# its Min/Max field), contpan-0.png to contpan-2.png (one per tab),
# fileformer.png, and no-port.png (the message box of a machine without a
# serial port).
# The runs use fresh settings folders, so terminal.cfg and terminal.log beside
# the program stay untouched. The machine is given one (nonexistent) port so
# the acquisition can be opened.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshots}")
language=${2:-0}
case "$language" in 0|1|2|3) ;; *) echo "language: 0 to 3, not $language" >&2; exit 2 ;; esac
build=${VEK_BUILD_DIR:-build-run}

scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_BUILD_TESTS=OFF -DVEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target vekplot
mkdir -p "$out"

# A measurement file to load: one series of 12000 values, a sine of amplitude
# 5241.521 (so the Min/Max field is longer than its field).
sample=$(mktemp -d)/Messung_.vek
python3 - "$sample" <<'PY'
import math, struct, sys
values = [5241.521 * math.sin(i / 400) for i in range(12000)]
header = b"Start:03-05-09(14:07:09; Stop:03-05-09)15:30:00;Einheit:nT"
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack("<fB", 64 + 4 * len(values), len(header)) + header)
    f.write(b"0" * (64 - 5 - len(header)))
    f.write(struct.pack("<%df" % len(values), *values))
    f.write(struct.pack("<ff", 1, 64))
PY

export QT_QPA_PLATFORM=xcb OUT=$out PROGRAM=$PWD/$build/vekplot LANGUAGE_ID=$language SAMPLE=$sample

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
  # Points at content coordinates of a window whose content is $2 pixels high
  # (the menu bar lies above the content).
  point() {
    local id=$1 contentHeight=$2 x=$3 y=$4 HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$id" | grep HEIGHT)"
    xdotool mousemove --window "$id" "$x" $((y + HEIGHT - contentHeight))
  }
  # Qt takes a click where the pointer has come to rest.
  click() { point "$@"; sleep 0.3; xdotool click 1; }
  shot() { import -window "$1" "$OUT/$2.png"; echo "$OUT/$2.png"; }
  # The screen where the window stands and a little beyond, with what lies
  # over it (a tooltip).
  screenShot() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "$((WIDTH + 300))x$((HEIGHT + 40))+${X}+${Y}" +repage "$OUT/$2.png"; echo "$OUT/$2.png"
  }

  # Fresh settings in the chosen language, with the values the settings check
  # asks for.
  start() {
    local dir; dir=$(mktemp -d)
    printf "\$Baud4800_ms = 1*\r\n\$Messbuff_def = 20*\r\n\$widthSquares_def = 15*\r\n\$SprachID =%s*\r\n" \
      "$LANGUAGE_ID" > "$dir/terminal.cfg"
    VEKPLOT_DIR=$dir "$PROGRAM" & pid=$!
  }
  evaluationTitles=("VEK ZEM-2  Auswertung" "VEK ZEM-2  Analysis" "VEK ZEM-2  Mens. Analysis"
                    "VEK ZEM-2  Dimens. Aanálisiss")

  VEKPLOT_SERIAL_PORTS=/dev/ttyVEK-screenshot start
  main=$(window "VEK ZEM-2"); shot "$main" main

  click "$main" 349 81 55                      # "Mess-Erfassung"
  acq=$(window "VEK ZEM-2 Erfassung"); shot "$acq" erfassen
  click "$acq" 470 644 149                     # "Verlassen"

  click "$main" 349 81 92                      # "Mess-Auswertung"
  ev=$(window "${evaluationTitles[$LANGUAGE_ID]}"); shot "$ev" auswerten
  click "$ev" 469 69 46                      # "Öffnen": the open dialog
  dialog=$(window "Öffnen"); shot "$dialog" open-dialog
  xdotool key Escape                           # cancelled: the load reports it
  box=$(window "Vekplot"); shot "$box" open-cancelled
  xdotool key Return; sleep 0.5
  click "$ev" 469 69 46                      # "Öffnen" again: a measurement file
  dialog=$(window "Öffnen"); xdotool type --delay 20 "$SAMPLE"; xdotool key Return; sleep 1.5
  shot "$ev" auswerten-loaded
  xdotool windowfocus "$ev"                    # tooltips show in the active window
  point "$ev" 469 845 91; sleep 1.5           # rests on the Min/Max field
  screenShot "$ev" auswerten-tooltip
  click "$ev" 469 69 80                      # "Schliessen"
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
