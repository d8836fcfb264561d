#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and starts the terminal on its
# embedded default data (a sample data tree it generates on first start).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
home="${QV_HOME:-$PWD/build/release/terminal}"
mkdir -p "$home"
build/release/localdata/makesample "$home"
if [ -x build/release/app/qvterminal ]; then
  exec build/release/app/qvterminal "$@"
fi
echo "Built the libraries and the sample data tree in $home; the terminal's application shell is not there yet, so there is nothing to start."
