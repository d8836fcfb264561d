#!/usr/bin/env bash
# Installs what is missing, builds the checked configuration (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/checked -G Ninja -DCMAKE_BUILD_TYPE=Checked >/dev/null
cmake --build build/checked -j "$jobs"
cd build/checked
# The tests write, copy and remove thousands of small files (sample trees, settings, caches): in a
# folder in memory the suite takes about an eighth less time than on the disk. Left to $TMPDIR (or
# /tmp) when there is no writable memory file system with room.
if [ -z "${QV_TEST_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
   [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt $((4 * 1024 * 1024)) ]; then
  QV_TEST_TMPDIR=$(mktemp -d /dev/shm/qv-tests-XXXXXX)
  trap 'rm -rf "$QV_TEST_TMPDIR"' EXIT
fi
# The tests wait part of their time on their stations, child processes and the network: half as many
# again as there are cores keep the cores busy meanwhile.
TMPDIR=${QV_TEST_TMPDIR:-${TMPDIR:-/tmp}} ctest --output-on-failure -j "$((jobs + (jobs + 1) / 2))" --timeout 300
