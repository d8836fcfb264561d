#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and starts the terminal on its
# embedded default data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -x build/release/app/qvterminal ]; then
  exec build/release/app/qvterminal "$@"
fi
echo "Built the platform layer and libraries; the terminal's application shell is not there yet, so there is nothing to start."
