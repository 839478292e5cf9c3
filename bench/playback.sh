#!/usr/bin/env bash
# Real-time playback with sound of a PAL and an NTSC DV file through the
# preview (bench/preview_play), beside ffplay playing the same file with
# its sound only (-nodisp: ffplay then decodes no picture at all)
# and, on a display, ffplay showing it: processor time over wall time of
# each, medians of RUNS runs. Then the preview's seek latency over random
# seeks: median and worst.
#
# usage: bench/playback.sh BUILD_DIR [SECONDS] [RUNS] [SEEKS]
#   BUILD_DIR  a build tree without sanitizers (preview_play is built there)
#   SECONDS    length of each source (default 20)
#   RUNS       timed runs of each player (default 3)
#   SEEKS      random seeks timed (default 200)
#
# Without a sound device both players pace the pictures by the system
# clock; with one (PulseAudio or PipeWire) both send the sound to it. The
# sources are type 2 files made once per length by ffmpeg in
# BUILD_DIR/bench-playback.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: playback.sh BUILD_DIR [SECONDS] [RUNS] [SEEKS]}" && pwd)
seconds=${2:-20}
runs=${3:-3}
seeks=${4:-200}
ours=$build/bench/preview_play

build_targets "$build" preview_play

work=$build/bench-playback
mkdir -p "$work"
trap 'rm -f "$work"/times "$work"/err "$work"/cpu' EXIT
make_source() {  # NAME SIZE RATE PIXFMT
  local out=$work/$1_$seconds.avi
  if [ ! -f "$out" ]; then
    echo "making $out..." >&2
    ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=$2:rate=$3" -f lavfi -i sine=frequency=440:sample_rate=48000 \
      -t "$seconds" -c:v dvvideo -pix_fmt "$4" -c:a pcm_s16le -ac 2 -f avi "$out"
  fi
  echo "$out"
}
pal=$(make_source pal 720x576 25 yuv420p)
ntsc=$(make_source ntsc 720x480 30000/1001 yuv411p)

# Runs a player under /usr/bin/time; keeps "NAME CPU_OVER_WALL" (per mille).
cpu() {
  local name=$1
  shift
  /usr/bin/time -f "%U %S %e" -o "$work/cpu" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  awk -v n="$name" '{ printf "%s %d\n", n, ($1 + $2) / $3 * 1000 }' "$work/cpu" >>"$work/times"
}

: >"$work/times"
ffplay_shown=()
if [ -n "${DISPLAY:-}" ]; then ffplay_shown=(1); fi
for file in "$pal" "$ntsc"; do
  name=$(basename "$file" .avi)
  cat "$file" >/dev/null
  for ((run = 1; run <= runs; run++)); do
    echo "$name: run $run of $runs..." >&2
    cpu "ours_$name" env QT_QPA_PLATFORM=offscreen "$ours" play "$file"
    cpu "ffplay_nodisp_$name" ffplay -v error -nodisp -autoexit "$file"
    if [ ${#ffplay_shown[@]} -gt 0 ]; then cpu "ffplay_$name" ffplay -v error -autoexit "$file"; fi
  done
  awk -v n="$name" -v o="$(median "ours_$name")" -v f="$(median "ffplay_nodisp_$name")" 'BEGIN {
    printf "%-10s processor/wall: preview %.3f   ffplay -nodisp %.3f   preview/ffplay %.2f\n", n, o / 1000, f / 1000, (f ? o / f : 0) }'
  if [ ${#ffplay_shown[@]} -gt 0 ]; then
    awk -v n="$name" -v f="$(median "ffplay_$name")" 'BEGIN { printf "%-10s processor/wall: ffplay on the display %.3f\n", n, f / 1000 }'
  fi
  QT_QPA_PLATFORM=offscreen "$ours" play "$file" | sed "s/^/$name preview: /"
  QT_QPA_PLATFORM=offscreen "$ours" seek "$file" "$seeks" | sed "s/^/$name preview: /"
done
