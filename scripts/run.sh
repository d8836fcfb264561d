#!/usr/bin/env bash
# Installs what is missing, builds the optimised terminal and starts it on its sample data tree
# (written on the first start only: later starts keep the data and pages of the earlier ones).
# With a display the terminal opens a real window; without one it runs on the off-screen desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target qvterminal qv_sampledata
home="${QV_HOME:-$PWD/build/release/terminal}"
mkdir -p "$home"
build/release/localdata/makesample --if-missing "$home"
if [ -n "${DISPLAY:-}" ] && [ -z "${QV_DISPLAY:-}" ]; then
  export QV_DISPLAY=sdl
fi
export QV_HOME="$home"
exec build/release/app/qvterminal "$@"
