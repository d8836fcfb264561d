#!/bin/bash
# Pictures of every page kind the keyboard reaches, in the terminal's real (SDL2) window on an X
# display of their own, for a person to look at.
#
#   scripts/shoot_pages.sh [build dir] [shots folder] [display number]
#
# Starts Xvfb on the display, writes a sample tree beside the shots (first run only), starts the
# terminal on it, types each page's keys over the page in front, and writes "<n>-<page>.png" into
# the shots folder (default /tmp/qv-shots). Everything it started is stopped at the end.
set -euo pipefail
build=${1:-build/checked}
shots=${2:-/tmp/qv-shots}
display=${3:-99}
home="$shots/terminal"
mkdir -p "$shots"
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -d "$home/Setting" ] || "$build/localdata/makesample" --if-missing "$home" >/dev/null

Xvfb ":$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
terminal=
cleanup() {
  [ -n "$terminal" ] && kill "$terminal" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 2
export DISPLAY=":$display"
QV_DISPLAY=sdl QV_HOME="$home" "$build/app/qvterminal" >"$shots/terminal.log" 2>&1 &
terminal=$!
sleep "${QV_START_WAIT:-15}"

shot() {
  xwd -root -display ":$display" | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$1.png"
  echo "$shots/$1.png"
}
# Types the keys over the page in front and waits for it to draw.
keys() {
  local typed=$1
  shift
  xdotool type --delay 80 "$typed"
  xdotool key Return "$@"
  sleep "${QV_PAGE_WAIT:-4}"
}

shot 00-start
n=1
while IFS='|' read -r label typed extra; do
  [ -z "$label" ] && continue
  # shellcheck disable=SC2086
  keys "$typed" $extra
  shot "$(printf '%02d' $n)-$label"
  n=$((n + 1))
done <<'EOF'
quote-board|3|
technical-analysis|600009|
detail-table|01|
intraday|600009|F5
information-f10|600011|F10
info-browse|600009|1 0 Return
multi-chart|81|
main-menu|0|
main-menu-quote-board|3|
EOF
