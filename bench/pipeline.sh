#!/usr/bin/env bash
# Times DV decoding, and decoding then encoding again, through the
# program's pipeline (bench/pipeline_codec) beside ffmpeg doing the same work
# with the same codec threads, in one run; prints the medians and the ratios.
#
# usage: bench/pipeline.sh BUILD_DIR [FRAMES] [RUNS] [THREADS]
#   BUILD_DIR  a build tree without sanitizers (pipeline_codec is built there)
#   FRAMES     length of the source in PAL frames (default 1500, one minute)
#   RUNS       timed runs of each command (default 5)
#   THREADS    codec threads for both programs (default 1)
#
# The work is the same on both sides: decode  = DV video decoded and turned
# into 24-bit RGB, then thrown away; recode = the same, then RGB to 4:2:0 and
# DV encoding, written with the sound as a type 2 AVI file. The source is a
# type 2 PAL file made once per length by ffmpeg in BUILD_DIR/bench-pipeline.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: pipeline.sh BUILD_DIR [FRAMES] [RUNS] [THREADS]}" && pwd)
frames=${2:-1500}
runs=${3:-5}
threads=${4:-1}
ours=$build/bench/pipeline_codec

build_targets "$build" pipeline_codec

work=$build/bench-pipeline
mkdir -p "$work"
source=$work/type2_$frames.avi
trap 'rm -f "$work"/out_* "$work"/times "$work"/err' EXIT
if [ ! -f "$source" ]; then
  echo "making a type 2 source of $frames frames..." >&2
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -frames:v "$frames" -shortest \
    -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f avi "$source"
fi

: >"$work/times"

ff=(ffmpeg -nostdin -v error -y -threads "$threads" -i "$source" -filter_threads 1)
cat "$source" >/dev/null  # both read it from the page cache
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed ffdecode "${ff[@]}" -map 0:v:0 -vf format=bgr24 -f null -
  timed oursdecode "$ours" decode --threads "$threads" "$source"
  timed ffrecode "${ff[@]}" -map 0:v:0 -map 0:a:0 -vf format=bgr24,format=yuv420p -c:v dvvideo -threads "$threads" \
    -c:a copy -f avi "$work/out_ff.avi"
  timed oursrecode "$ours" recode --threads "$threads" "$source" "$work/out_ours.avi"
done

count() { ffprobe -v error -select_streams v -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
psnr() { ffmpeg -nostdin -i "$1" -i "$source" -lavfi "[0:v][1:v]psnr" -f null - 2>&1 | sed -n 's/.*average:\([0-9.a-z]*\).*/\1/p'; }
echo "source: $source ($frames frames), $runs runs, $threads codec thread(s), medians"
for job in decode recode; do
  awk -v j="$job" -v f="$(median ff$job)" -v o="$(median ours$job)" -v n="$frames" 'BEGIN {
    printf "%-7s ffmpeg %7.3f s (%6.1f fps)   pipeline %7.3f s (%6.1f fps)   pipeline/ffmpeg %.3f\n",
      j, f / 1e6, n / (f / 1e6), o / 1e6, n / (o / 1e6), o / f }'
done
echo "check: frames $(count "$source") -> ours $(count "$work/out_ours.avi"), ffmpeg $(count "$work/out_ff.avi");" \
  "PSNR against the source: ours $(psnr "$work/out_ours.avi") dB, ffmpeg $(psnr "$work/out_ff.avi") dB"
