#!/usr/bin/env bash
# Times "Recompress into DV type 2" (tavrin-cli /recompressdv2) beside ffmpeg
# making the same DV type 2 file from the same source: pictures fitted into
# 720x576 with their proportions kept, 25 frames a second, sound at 48 kHz.
# Both run pinned to the same cores (taskset), so that they get the same
# threads; prints the medians and the ratio (ours over ffmpeg's).
#
# usage: bench/recompress.sh BUILD_DIR [SECONDS] [RUNS] [CORES]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli is built there)
#   SECONDS    length of the source (default 60)
#   RUNS       timed runs of each command (default 5)
#   CORES      taskset core list for both programs (default 0: one core)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: recompress.sh BUILD_DIR [SECONDS] [RUNS] [CORES]}" && pwd)
seconds=${2:-60}
runs=${3:-5}
cores=${4:-0}
cli=$build/src/cli/tavrin-cli

build_targets "$build" tavrin-cli

work=$build/bench-recompress
mkdir -p "$work"
source=$work/mpeg4_$seconds.avi
trap 'rm -f "$work"/out_* "$work"/mpeg4_"$seconds"_dvtype2.avi "$work"/times "$work"/err' EXIT
if [ ! -f "$source" ]; then
  echo "making an MPEG-4 source of $seconds s (640x360, 30 fps, 44.1 kHz)..." >&2
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x360:rate=30 \
    -f lavfi -i sine=frequency=440:sample_rate=44100 -t "$seconds" \
    -c:v mpeg4 -q:v 3 -c:a pcm_s16le -ac 2 -f avi "$source"
fi

: >"$work/times"
fit="scale=720:432:flags=bicubic,pad=720:576:0:72,fps=25,format=yuv420p"
cat "$source" >/dev/null  # both read it from the page cache
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed ffmpeg taskset -c "$cores" ffmpeg -nostdin -v error -y -i "$source" -vf "$fit" -aspect 4:3 \
    -c:v dvvideo -c:a pcm_s16le -ar 48000 -ac 2 -f avi "$work/out_ff.avi"
  timed ours taskset -c "$cores" "$cli" --quiet --yes --set StandardDV=0 --set RatioDV=0 \
    --set FrequenceDV=2 "$source" /g
done

count() { ffprobe -v error -select_streams v -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
echo "source: $source ($seconds s), $runs runs, cores $cores, medians"
awk -v f="$(median ffmpeg)" -v o="$(median ours)" 'BEGIN {
  printf "ffmpeg %7.3f s   tavrin-cli %7.3f s   tavrin-cli/ffmpeg %.3f\n", f / 1e6, o / 1e6, o / f }'
echo "check: frames ours $(count "$work/mpeg4_${seconds}_dvtype2.avi"), ffmpeg $(count "$work/out_ff.avi")"
