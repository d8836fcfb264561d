#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang-19 (build/fuzz) and runs one for a while:
#   scripts/fuzz.sh <harness> <seconds> [jobs]
# e.g. scripts/fuzz.sh formula_source 600. As scripts/clang-build.sh does, it builds a mirror of the
# tree whose narrow literals are GB18030 escapes (build/fuzz/src), so the harnesses see the
# program's own texts. The harness works in a temporary folder of its own;
# its corpus (the seeds of fuzz/corpus/<harness>/ and what it finds) and any crash input are kept
# in that run's folder, printed at the end. A mended crash input belongs in fuzz/crashes/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."
harness=${1:?usage: scripts/fuzz.sh <harness> <seconds> [jobs]}
seconds=${2:?usage: scripts/fuzz.sh <harness> <seconds> [jobs]}
jobs=${3:-3}

scripts/install-deps.sh
need=()
for p in clang-19 libclang-rt-19-dev libfuzzer-19-dev python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

/usr/bin/python3 scripts/transcode_literals.py . build/fuzz/src
cmake -S build/fuzz/src -B build/fuzz/out -G Ninja -DQV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build/fuzz/out -j "$jobs" --target "fuzz_$harness"

run=$(mktemp -d "${TMPDIR:-/tmp}/qv-fuzz-$harness-XXXXXX")
mkdir -p "$run/corpus" "$run/crashes"
cp -r "fuzz/corpus/$harness/." "$run/corpus/" 2>/dev/null || true
program=$(pwd)/build/fuzz/out/fuzz/fuzz_$harness
# The harness's own files go below the temporary folder the layer makes inside TMPDIR.
cd "$run"
TMPDIR="$run" TZ=Asia/Shanghai ASAN_OPTIONS=detect_leaks=1 \
  "$program" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$run/crashes/" "$run/corpus" 2>&1 | tee "$run/log.txt" | grep -E "^#|ERROR|SUMMARY|stat::" || true
echo "run folder: $run"
ls "$run/crashes"
