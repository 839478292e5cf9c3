#!/usr/bin/env bash
# Times the program's remux of a DV file from type 1 to type 2 and back
# (`tavrin-cli --remux`: the remux graphs of the conversions), beside `cp` of
# the same file and `ffmpeg -c copy -f avi` of it, in one run; prints the
# medians and ratios, once until each command ends, once until its output
# is on the disk, and of the processor time each used.
#
# usage: bench/remux.sh BUILD_DIR [FRAMES] [RUNS]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli is built there)
#   FRAMES     length of the source file in PAL frames (default 10000, 1.44 GB)
#   RUNS       timed runs of each command (default 5)
#
# The source is made once per length in BUILD_DIR/bench-remux: ten seconds of
# PAL DV with sound encoded by ffmpeg, repeated, and written as a type 1
# OpenDML file by dvgrab. Outputs are removed after each command; set KEEP=1
# to keep the source for the next run of the script.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: remux.sh BUILD_DIR [FRAMES] [RUNS]}" && pwd)
frames=${2:-10000}
runs=${3:-5}
cli=$build/src/cli/tavrin-cli

build_targets "$build" tavrin-cli
# remux TYPE IN OUT: the output last, as the other commands have it.
remux() { "$cli" --remux "$1" "$3" "$2"; }

work=$build/bench-remux
mkdir -p "$work"
source=$work/type1_$frames.avi
cleanup() {
  rm -f "$work"/out_* "$work"/times "$work"/err
  if [ "${KEEP:-0}" != 1 ]; then rm -f "$source"; fi
}
trap cleanup EXIT

if [ ! -f "$source" ]; then
  echo "making a type 1 source of $frames frames..." >&2
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 10 \
    -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv "$work/ten.dv"
  : >"$work/source.dv"
  for ((n = 0; n < frames; n += 250)); do cat "$work/ten.dv" >>"$work/source.dv"; done
  truncate -s $((frames * 144000)) "$work/source.dv"
  # dvgrab writes to standard output when that is not a file or a terminal,
  # and now and then sees the end of a file input before capture starts.
  for attempt in 1 2 3 4 5; do
    (cd "$work" && dvgrab -I source.dv -format dv1 -size 0 dvgrab_ >dvgrab.log 2>&1 </dev/null) || true
    [ -f "$work/dvgrab_001.avi" ] && break
  done
  mv "$work/dvgrab_001.avi" "$source"
  rm -f "$work/ten.dv" "$work/source.dv" "$work/dvgrab.log"
fi
size=$(stat -c %s "$source")

: >"$work/times"
cat "$source" >/dev/null  # every command reads it from the page cache
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  # type 1 -> type 2
  timed_to_disk cp1 "$work/out_cp1.avi" cp "$source" "$work/out_cp1.avi"
  rm -f "$work/out_cp1.avi"
  timed_to_disk ffmpeg1 "$work/out_ff2.avi" ffmpeg -nostdin -v error -y -i "$source" -map 0 -c copy -f avi "$work/out_ff2.avi"
  rm -f "$work/out_ff2.avi"
  timed_to_disk ours1 "$work/out_type2.avi" remux 2 "$source" "$work/out_type2.avi"
  # type 2 -> type 1, from the type 2 file just written. It is dropped from
  # the page cache and read in again, so that it is cached as the source is
  # (pages cached by writes can make it slower to read).
  sync
  dd if="$work/out_type2.avi" iflag=nocache count=0 status=none
  cat "$work/out_type2.avi" >/dev/null
  timed_to_disk cp2 "$work/out_cp2.avi" cp "$work/out_type2.avi" "$work/out_cp2.avi"
  rm -f "$work/out_cp2.avi"
  timed_to_disk ffmpeg2 "$work/out_ff1.avi" ffmpeg -nostdin -v error -y -i "$work/out_type2.avi" -map 0 -c copy -f avi "$work/out_ff1.avi"
  rm -f "$work/out_ff1.avi"
  timed_to_disk ours2 "$work/out_type1.avi" remux 1 "$work/out_type2.avi" "$work/out_type1.avi"
  if ((run < runs)); then rm -f "$work/out_type2.avi" "$work/out_type1.avi"; fi
done

# The round trip must keep every frame and the sound sample for sample.
count() { ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
sound() { ffmpeg -nostdin -v error -i "$1" -map 0:a:0 -f s16le - | md5sum | cut -d' ' -f1; }
check="frames $(count "$source") -> $(count "$work/out_type2.avi") -> $(count "$work/out_type1.avi")"
if [ "$(sound "$source")" = "$(sound "$work/out_type2.avi")" ] && [ "$(sound "$source")" = "$(sound "$work/out_type1.avi")" ]; then
  check="$check, sound identical"
else
  check="$check, SOUND DIFFERS"
fi

report() {
  report_ratios "$1" "cp$2$3" "ffmpeg$2$3" "ours$2$3"
}
echo "source: $source ($size bytes), $runs runs, medians"
echo "until the command ends:"
report "type 1 -> type 2" 1 ""
report "type 2 -> type 1" 2 ""
echo "until the output is on the disk:"
report "type 1 -> type 2" 1 .disk
report "type 2 -> type 1" 2 .disk
echo "processor time (user and system):"
report "type 1 -> type 2" 1 .cpu
report "type 2 -> type 1" 2 .cpu
echo "check: $check"
