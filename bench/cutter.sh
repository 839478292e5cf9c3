#!/usr/bin/env bash
# Times "Split in scenes" (`tavrin-cli /c`: one file per scene of the scene
# file) on a DV tape of several recordings, beside `cp` of the whole tape, in
# one run; prints the medians and ratios until the command ends, until the
# pieces are on the disk, and of the processor time used. Both layouts: the
# tape as dvgrab writes it (type 1) and as ffmpeg copies it (type 2).
#
# usage: bench/cutter.sh BUILD_DIR [FRAMES] [RUNS]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli is built there)
#   FRAMES     length of the tape in PAL frames, ten recordings (default 10000)
#   RUNS       timed runs of each command (default 5)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: cutter.sh BUILD_DIR [FRAMES] [RUNS]}" && pwd)
frames=${2:-10000}
runs=${3:-5}
cli=$build/src/cli/tavrin-cli

build_targets "$build" tavrin-cli
work=$build/bench-cutter
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

echo "making a tape of ten recordings, $frames frames..." >&2
# Ten seconds per recording, each a day after the one before (ffmpeg's DV
# muxer writes the date into every frame), repeated to the length asked.
: >"$work/tape.dv"
per=$((frames / 10))
for day in 0 1 2 3 4 5 6 7 8 9; do
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 \
    -f lavfi -i sine=frequency=$((440 + 40 * day)):sample_rate=48000 -t 10 \
    -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 \
    -metadata creation_time="2025-06-1$day"T10:00:00Z -f dv "$work/ten.dv"
  : >"$work/one.dv"
  for ((n = 0; n < per; n += 250)); do cat "$work/ten.dv" >>"$work/one.dv"; done
  head -c $((per * 144000)) "$work/one.dv" >>"$work/tape.dv"
done
for attempt in 1 2 3 4 5; do
  (cd "$work" && dvgrab -I tape.dv -format dv1 -size 0 dvgrab_ >dvgrab.log 2>&1 </dev/null) || true
  [ -f "$work/dvgrab_001.avi" ] && break
done
mkdir -p "$work/type1" "$work/type2"
mv "$work/dvgrab_001.avi" "$work/type1/tape.avi"
ffmpeg -nostdin -v error -y -i "$work/tape.dv" -c copy -f avi "$work/type2/tape.avi"
rm -f "$work"/*.dv "$work/dvgrab.log"

: >"$work/times"
for layout in type1 type2; do
  tape=$work/$layout/tape.avi
  "$cli" --quiet --yes "$tape" /cd
  mkdir -p "$work/copy"
  # Both read it from the page cache, as a file read before is cached: the
  # pages cached by writing it can be slower to read.
  sync
  dd if="$tape" iflag=nocache count=0 status=none
  cat "$tape" >/dev/null
  for ((run = 1; run <= runs; run++)); do
    echo "$layout: run $run of $runs..." >&2
    timed_to_disk "cp_$layout" "$work/copy" cp "$tape" "$work/copy/tape.avi"
    rm -f "$work/copy/tape.avi"
    timed_to_disk "ours_$layout" "$work/$layout" "$cli" --quiet --yes "$tape" /c
    pieces=$(ls "$work/$layout"/tape_scene_*.avi | wc -l)
    if ((run < runs)); then rm -f "$work/$layout"/tape_scene_*.avi; fi
  done
  echo "$layout: $pieces pieces" >&2
done

frames_of() { ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
echo "tape: $frames frames, ten recordings, $runs runs, medians"
for layout in type1 type2; do
  for what in "" .disk .cpu; do
    label=${what:-.ends}
    awk -v l="$layout ${label#.}" -v c="$(median "cp_$layout$what")" -v o="$(median "ours_$layout$what")" 'BEGIN {
      printf "%-12s cp %7.3f s   tavrin-cli %7.3f s   tavrin-cli/cp %.3f\n", l, c / 1e6, o / 1e6, o / c }'
  done
  count=$(ls "$work/$layout"/tape_scene_*.avi | wc -l)
  echo "check $layout: $count pieces of $(for f in "$work/$layout"/tape_scene_*.avi; do frames_of "$f"; done |
    awk '{ s += $1 } END { print s }') frames, the tape $(frames_of "$work/$layout/tape.avi")"
done
