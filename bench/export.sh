#!/usr/bin/env bash
# Times the rewrap of a DV type 2 file into Matroska and QuickTime
# (`tavrin-cli --export-mkv` / `--export-mov`: the date scenes found, then
# every frame handed to libavformat in place) beside `cp` of the same file
# and `ffmpeg -map 0 -c copy` to the same container, in one run; prints the
# medians and ratios, until each command ends and of the processor time
# each used.
#
# usage: bench/export.sh BUILD_DIR [FRAMES] [RUNS]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli is built there)
#   FRAMES     length of the source file in PAL frames (default 5000, 720 MB)
#   RUNS       timed runs of each command (default 5)
#
# The source is made once per length in BUILD_DIR/bench-export: ten seconds
# of PAL DV with sound encoded by ffmpeg, repeated, wrapped as type 2 by
# ffmpeg. Outputs are removed after each command; set KEEP=1 to keep the
# source for the next run of the script.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: export.sh BUILD_DIR [FRAMES] [RUNS]}" && pwd)
frames=${2:-5000}
runs=${3:-5}
cli=$build/src/cli/tavrin-cli

build_targets "$build" tavrin-cli

work=$build/bench-export
mkdir -p "$work"
source=$work/tape_$frames.avi
cleanup() {
  rm -f "$work"/out_* "$work"/tape_"$frames".mkv "$work"/tape_"$frames".mov "$work"/times "$work"/err
  if [ "${KEEP:-0}" != 1 ]; then rm -f "$source"; fi
}
trap cleanup EXIT

if [ ! -f "$source" ]; then
  echo "making a type 2 source of $frames frames..." >&2
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 10 \
    -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 \
    -metadata creation_time=2006-08-12T14:03:21Z -f dv "$work/ten.dv"
  : >"$work/source.dv"
  for ((n = 0; n < frames; n += 250)); do cat "$work/ten.dv" >>"$work/source.dv"; done
  truncate -s $((frames * 144000)) "$work/source.dv"
  ffmpeg -nostdin -v error -y -i "$work/source.dv" -c copy -f avi "$source"
  rm -f "$work/ten.dv" "$work/source.dv"
fi
size=$(stat -c %s "$source")

rm -f "$work/tape_$frames.mkv" "$work/tape_$frames.mov"
: >"$work/times"
cat "$source" >/dev/null  # every command reads it from the page cache
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed cp cp "$source" "$work/out_cp.avi"
  rm -f "$work/out_cp.avi"
  for kind in mkv mov; do
    format=matroska
    [ "$kind" = mov ] && format=mov
    timed "ffmpeg_$kind" ffmpeg -nostdin -v error -y -i "$source" -map 0 -c copy -f "$format" "$work/out_ff.$kind"
    rm -f "$work/out_ff.$kind"
    timed "ours_$kind" "$cli" --quiet --tz UTC "--export-$kind" "$source"
    if ((run < runs)); then rm -f "$work/tape_$frames.$kind"; fi
  done
done

# The export must keep every frame byte for byte.
frames_md5() { ffmpeg -nostdin -v error -i "$1" -map 0:v -c copy -f rawvideo - | md5sum | cut -d' ' -f1; }
check=""
for kind in mkv mov; do
  if [ "$(frames_md5 "$source")" = "$(frames_md5 "$work/tape_$frames.$kind")" ]; then
    check="$check $kind: frames identical;"
  else
    check="$check $kind: FRAMES DIFFER;"
  fi
done

report() {
  report_ratios "$1" "cp$2" "ffmpeg_$1$2" "ours_$1$2"
}
echo "source: $source ($size bytes), $runs runs, medians"
echo "until the command ends:"
report mkv ""
report mov ""
echo "processor time (user and system):"
report mkv .cpu
report mov .cpu
echo "check:$check"
