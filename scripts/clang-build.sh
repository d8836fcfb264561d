#!/usr/bin/env bash
# Builds the whole project with clang-19 (ASan + UBSan, build/clang) and runs its tests:
#   scripts/clang-build.sh [jobs]
# clang keeps string literals UTF-8 (it has no -fexec-charset for GBK), so the program's own texts
# are UTF-8 in this build: tests that compare them with GBK bytes from files or conversions fail
# here and pass under g++. The build shows that the code compiles and runs under another compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-3}
scripts/install-deps.sh
if ! command -v clang++-19 >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang-19 libclang-rt-19-dev >/dev/null
fi
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Checked \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
cmake --build build/clang -j "$jobs"
cd build/clang
ctest --output-on-failure -j "$jobs" --timeout 300
