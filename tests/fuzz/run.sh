#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a fixed time:
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
# Seeds come from the heads of the test clips; findings land in build-fuzz/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
seconds=${1:-60}; shift || true
CC=clang CXX=clang++ ./scripts/build.sh build-fuzz -DTAVRIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
./tests/support/make_clips.sh build-fuzz/clips
seeds=build-fuzz/seeds
mkdir -p "$seeds" build-fuzz/findings
# The DV of a clip in MKV and in a MOV whose index comes first, for the
# DV track readers.
for ext in mkv mov; do
  [ -f "build-fuzz/clips/raw_pal.$ext" ] ||
    ffmpeg -nostdin -v error -i build-fuzz/clips/raw_pal.dv -c copy -movflags +faststart "build-fuzz/clips/raw_pal.$ext"
done
for f in build-fuzz/clips/*.avi build-fuzz/clips/*.dv build-fuzz/clips/*.mkv build-fuzz/clips/*.mov; do
  head -c 300000 "$f" > "$seeds/$(basename "$f").head"
done
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build-fuzz/tests/fuzz/fuzz_*; do
    if [ -f "$t" ] && [ -x "$t" ]; then targets+=("$(basename "$t")"); fi
  done
fi
export ASAN_OPTIONS=detect_leaks=0
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  mkdir -p "$corpus"
  echo "fuzz: $t for ${seconds}s" >&2
  "build-fuzz/tests/fuzz/$t" -max_total_time="$seconds" -max_len=400000 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix=build-fuzz/findings/"$t"- -print_final_stats=0 "$corpus" "$seeds" 2>build-fuzz/"$t".log \
    || { tail -40 build-fuzz/"$t".log >&2; exit 1; }
done
