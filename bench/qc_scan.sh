#!/usr/bin/env bash
# Times the capture report `tavrin-cli --qc FILE` (the packs of every DV frame
# read in place from the mapped file, nothing decoded) beside `cat FILE`
# (reading the bytes, the floor) on the same file of about 1 GiB, in one
# run; also `--frames --format json` of the same file. The file is in the
# page cache for every command. Prints the medians and the ratios to cat.
#
# usage: bench/qc_scan.sh BUILD_DIR [FRAMES] [RUNS]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli and tavrin-dvgen are built there)
#   FRAMES     PAL frames in the file (default 7450, about 1 GiB)
#   RUNS       timed runs of each command (default 5)
#
# The file is made by tavrin-dvgen into BUILD_DIR/bench-qc (type 1 PAL, three
# recordings); it is removed afterwards unless KEEP=1.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: qc_scan.sh BUILD_DIR [FRAMES] [RUNS]}" && pwd)
frames=${2:-7450}
runs=${3:-5}
cli=$build/src/cli/tavrin-cli
dvgen=$build/tools/dvgen/tavrin-dvgen

build_targets "$build" tavrin-cli tavrin-dvgen

work=$build/bench-qc
clip=$work/tape_$frames.avi
cleanup() {
  rm -f "$work/times" "$work/err"
  if [ "${KEEP:-0}" != 1 ]; then rm -f "$clip"; fi
}
trap cleanup EXIT
mkdir -p "$work"
if [ ! -f "$clip" ]; then
  echo "making a clip of $frames frames with tavrin-dvgen..." >&2
  "$dvgen" --type 1 --system pal --frames "$frames" --start "2004-07-01 09:00:00" \
    --jump "$((frames / 3))=2004-07-02 14:30:00" --jump "$((2 * frames / 3))=2004-08-15 18:05:10" \
    "$clip" >/dev/null
fi
cat "$clip" >/dev/null

: >"$work/times"

checked=$("$cli" --qc --format json "$clip" 2>/dev/null | python3 -c 'import json,sys; print(json.load(sys.stdin)["frames"])')
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed qc "$cli" --qc "$clip"
  timed cat cat "$clip"
  timed json "$cli" --frames "$clip" --format json
done

qc=$(median qc)
c=$(median cat)
js=$(median json)
qcc=$(median qc.cpu)
cc=$(median cat.cpu)
size=$(stat -c %s "$clip")
echo "file: $clip ($frames frames, $((size / 1048576)) MiB), $runs runs, medians"
awk -v q="$qc" -v c="$c" -v j="$js" -v qcc="$qcc" -v cc="$cc" -v n="$frames" 'BEGIN {
  printf "tavrin-cli --qc                  %8.3f s   %7.1f us per frame   cpu %.3f s\n", q / 1e6, q / n, qcc / 1e6
  printf "cat                              %8.3f s                          cpu %.3f s\n", c / 1e6, cc / 1e6
  printf "tavrin-cli --frames --format json %7.3f s\n", j / 1e6
  printf "qc/cat %.2f   frames-json/cat %.2f\n", q / c, j / c }'
if [ "$checked" -ne "$frames" ]; then
  echo "check: tavrin-cli --qc checked $checked frames of $frames" >&2
  exit 1
fi
