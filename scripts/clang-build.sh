#!/usr/bin/env bash
# Builds the whole project with clang-19 (Checked: ASan + UBSan) and runs its tests:
#   scripts/clang-build.sh [jobs]
# clang has no GBK execution character set, so the build compiles a mirror of the tree
# (build/clang/src, made by scripts/transcode_literals.py) in which the non-ASCII text of ordinary
# string and character literals is written as GB18030 escapes: the program's texts are the same
# bytes as under g++ (-fexec-charset=GB18030). Only changed files are rewritten, so a rebuild is
# cheap. Binaries and test runs are in build/clang/out; compiler messages name the mirror's files,
# edit the tree's own.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-3}
scripts/install-deps.sh
need=()
for p in clang-19 libclang-rt-19-dev python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
# Debian's python3, the one installed above (not whatever else is first on PATH).
python=/usr/bin/python3
"$python" scripts/transcode_literals_test.py -q
"$python" scripts/transcode_literals.py . build/clang/src
cmake -S build/clang/src -B build/clang/out -G Ninja -DCMAKE_BUILD_TYPE=Checked \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
cmake --build build/clang/out -j "$jobs"
cd build/clang/out
ctest --output-on-failure -j "$jobs" --timeout 300
