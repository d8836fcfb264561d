#!/usr/bin/env bash
# Installs what is missing, builds the checked configuration (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/checked -G Ninja -DCMAKE_BUILD_TYPE=Checked >/dev/null
cmake --build build/checked -j "$jobs"
cd build/checked
ctest --output-on-failure -j "$jobs" --timeout 300
