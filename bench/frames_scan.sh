#!/usr/bin/env bash
# Times the per-frame scan `tavrin-cli --frames FILE` (the date scene
# detector over every DV frame, through the pipeline with no clock) beside
# `cat FILE` (reading the bytes, the floor) and `ffprobe -show_frames`
# (a public tool that walks every frame) on the same file of about 1 GiB,
# in one run. The file is in the page cache for every command. Prints the
# medians and the ratios to cat.
#
# usage: bench/frames_scan.sh BUILD_DIR [FRAMES] [RUNS] [CONTAINER]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli and tavrin-dvgen are built there)
#   FRAMES     PAL frames in the file (default 7450, about 1 GiB)
#   RUNS       timed runs of each command (default 3)
#   CONTAINER  avi (default), dv, mov or mkv: the same frames in that
#              container (ffmpeg's stream copy); the time tavrin-cli takes
#              to open it (--list, the file's record) is printed too
#
# The file is made by tavrin-dvgen into BUILD_DIR/bench-frames (type 2 PAL,
# three recordings); it is removed afterwards unless KEEP=1.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: frames_scan.sh BUILD_DIR [FRAMES] [RUNS]}" && pwd)
frames=${2:-7450}
runs=${3:-3}
container=${4:-avi}
cli=$build/src/cli/tavrin-cli
dvgen=$build/tools/dvgen/tavrin-dvgen

build_targets "$build" tavrin-cli tavrin-dvgen
command -v ffprobe >/dev/null || { echo "ffprobe is not installed" >&2; exit 1; }

work=$build/bench-frames
avi=$work/tape_$frames.avi
clip=$work/tape_$frames.$container
cleanup() {
  rm -f "$work/times" "$work/err"
  if [ "${KEEP:-0}" != 1 ]; then rm -f "$avi" "$clip"; fi
}
trap cleanup EXIT
mkdir -p "$work"
if [ ! -f "$avi" ]; then
  echo "making a clip of $frames frames with tavrin-dvgen..." >&2
  "$dvgen" --type 2 --system pal --frames "$frames" --start "2004-07-01 09:00:00" \
    --jump "$((frames / 3))=2004-07-02 14:30:00" --jump "$((2 * frames / 3))=2004-08-15 18:05:10" \
    "$avi" >/dev/null
fi
case $container in
  avi) ;;
  dv) [ -f "$clip" ] || ffmpeg -nostdin -v error -i "$avi" -map 0:v -c copy -f rawvideo "$clip" ;;
  mov | mkv) [ -f "$clip" ] || ffmpeg -nostdin -v error -i "$avi" -map 0:v -c copy "$clip" ;;
  *) echo "unknown container $container (avi, dv, mov or mkv)" >&2; exit 2 ;;
esac
cat "$clip" >/dev/null

: >"$work/times"

lines=$("$cli" --frames "$clip" 2>/dev/null | wc -l)
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed tavrin "$cli" --frames "$clip"
  timed cat cat "$clip"
  timed ffprobe ffprobe -v error -show_frames -select_streams v "$clip"
  timed open "$cli" --list "$clip"
done

ours=$(median tavrin)
c=$(median cat)
fp=$(median ffprobe)
op=$(median open)
size=$(stat -c %s "$clip")
echo "file: $clip ($frames frames, $((size / 1048576)) MiB), $runs runs, medians"
awk -v o="$ours" -v c="$c" -v f="$fp" -v n="$frames" -v op="$op" 'BEGIN {
  printf "tavrin-cli --list (open) %8.3f s\n", op / 1e6
  printf "tavrin-cli --frames      %8.3f s   %7.1f us per frame\n", o / 1e6, o / n
  printf "cat                      %8.3f s\n", c / 1e6
  printf "ffprobe -show_frames     %8.3f s\n", f / 1e6
  printf "tavrin/cat %.2f   ffprobe/cat %.2f   tavrin/ffprobe %.2f\n", o / c, f / c, o / f }'
if [ "$lines" -ne $((frames + 1)) ]; then
  echo "check: tavrin-cli printed $lines lines for $frames frames and a header" >&2
  exit 1
fi
