#!/usr/bin/env bash
# Times the re-encoding commands beside ffmpeg doing the same work on the
# same DV file: "Inlay in the video" (tavrin-cli /i) beside ffmpeg's
# drawtext filter, and "Convert in NTSC" (tavrin-cli /n) beside ffmpeg
# scaling to 720x480 at 30000/1001 frames a second. Every side decodes each
# frame, changes the picture and encodes it again as DV video with the sound
# as PCM. Both programs run pinned to the same cores (taskset), so that
# libavcodec gives each the same threads; prints the medians and the ratios
# (ours over ffmpeg's).
#
# Our conversion also deinterlaces every picture and copies the source's
# datecode and timecode packs into every frame; ffmpeg does neither.
#
# usage: bench/standard.sh BUILD_DIR [SECONDS] [RUNS] [CORES]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli is built there)
#   SECONDS    length of the PAL source (default 60)
#   RUNS       timed runs of each command (default 5)
#   CORES      taskset core list for both programs (default 0: one core)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: standard.sh BUILD_DIR [SECONDS] [RUNS] [CORES]}" && pwd)
seconds=${2:-60}
runs=${3:-5}
cores=${4:-0}
cli=$build/src/cli/tavrin-cli

build_targets "$build" tavrin-cli

work=$build/bench-standard
mkdir -p "$work"
source=$work/pal_$seconds.avi
trap 'rm -f "$work"/out_* "$work"/pal_"$seconds"_in.avi "$work"/pal_"$seconds"_ntsc.avi "$work"/times "$work"/err' EXIT
if [ ! -f "$source" ]; then
  echo "making a PAL DV type 2 source of $seconds s..." >&2
  # ffmpeg's DV muxer writes the recording date and the timecode into every
  # frame, so that the inlay has a datecode to draw; the frames are then
  # copied into an AVI.
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t "$seconds" \
    -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 \
    -metadata creation_time=2025-06-14T10:20:30Z -f dv "$work/source.dv"
  ffmpeg -nostdin -v error -y -i "$work/source.dv" -c copy -f avi "$source"
  rm -f "$work/source.dv"
fi
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
[ -f "$font" ] || { echo "no font file for ffmpeg's drawtext (fc-match)" >&2; exit 1; }

# Two lines of text near the bottom of the picture, as the inlay draws the
# date and the time.
draw="drawtext=fontfile=$font:fontsize=21:fontcolor=white:text='14/06/2025':x=560:y=480,"
draw+="drawtext=fontfile=$font:fontsize=21:fontcolor=white:text='10\\:20\\:30':x=560:y=505"
to_ntsc="scale=720:480:flags=bicubic,fps=30000/1001,format=yuv411p"

: >"$work/times"
cat "$source" >/dev/null  # every side reads it from the page cache
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed ff_inlay taskset -c "$cores" ffmpeg -nostdin -v error -y -i "$source" -vf "$draw" \
    -c:v dvvideo -c:a pcm_s16le -f avi "$work/out_inlay.avi"
  timed our_inlay taskset -c "$cores" "$cli" --quiet --yes --set IncrustX=880 --set IncrustY=920 "$source" /i
  timed ff_ntsc taskset -c "$cores" ffmpeg -nostdin -v error -y -i "$source" -vf "$to_ntsc" \
    -c:v dvvideo -c:a pcm_s16le -f avi "$work/out_ntsc.avi"
  timed our_ntsc taskset -c "$cores" "$cli" --quiet --yes "$source" /n
done

count() { ffprobe -v error -select_streams v -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
echo "source: $source ($seconds s), $runs runs, cores $cores, medians (wall clock; processor time)"
for what in inlay ntsc; do
  awk -v w="$what" -v f="$(median ff_$what)" -v o="$(median our_$what)" \
    -v fc="$(median ff_$what.cpu)" -v oc="$(median our_$what.cpu)" 'BEGIN {
    printf "%-6s ffmpeg %7.3f s   tavrin-cli %7.3f s   tavrin-cli/ffmpeg %.3f;   cpu %.3f s / %.3f s = %.3f\n",
      w, f / 1e6, o / 1e6, o / f, fc / 1e6, oc / 1e6, oc / fc }'
done
echo "check: frames inlay ours $(count "$work/pal_${seconds}_in.avi"), ffmpeg $(count "$work/out_inlay.avi");" \
  "ntsc ours $(count "$work/pal_${seconds}_ntsc.avi"), ffmpeg $(count "$work/out_ntsc.avi")"
