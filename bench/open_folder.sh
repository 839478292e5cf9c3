#!/usr/bin/env bash
# Times opening a folder of DV clips: `tavrin-cli --list FOLDER` (every file
# turned into a video file record: directory entry, AVI header, first DV
# frame) beside `mediainfo` given every file in one run and `ffprobe` run
# once per file (it reads one input per process, so its time is mostly the
# start of a process; it is run on every tenth file only and its time per
# file compared). The clips are in the page cache for every command. Prints
# medians, the time per file and the ratios.
#
# usage: bench/open_folder.sh BUILD_DIR [FILES] [RUNS]
#   BUILD_DIR  a build tree without sanitizers (tavrin-cli and tavrin-dvgen are built there)
#   FILES      clips in the folder (default 1000)
#   RUNS       timed runs of each command (default 5)
#
# The clips are made by tavrin-dvgen into BUILD_DIR/bench-open/FILES: short
# PAL and NTSC clips of both AVI layouts with their own recording dates
# (about 0.5 MB each). They are removed afterwards; set KEEP=1 to keep them
# for the next run of the script.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: open_folder.sh BUILD_DIR [FILES] [RUNS]}" && pwd)
files=${2:-1000}
runs=${3:-5}
cli=$build/src/cli/tavrin-cli
dvgen=$build/tools/dvgen/tavrin-dvgen

build_targets "$build" tavrin-cli tavrin-dvgen
for tool in mediainfo ffprobe; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$build/bench-open
folder=$work/$files
cleanup() {
  rm -f "$work/times" "$work/err"
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$folder"; fi
}
trap cleanup EXIT

if [ ! -f "$folder/.complete" ]; then
  echo "making $files clips with tavrin-dvgen..." >&2
  rm -rf "$folder"
  mkdir -p "$folder"
  for ((i = 0; i < files; i++)); do
    case $((i % 4)) in
      0) opts=(--type 2 --system pal) ;;
      1) opts=(--type 1 --system pal) ;;
      2) opts=(--type 2 --system ntsc) ;;
      3) opts=(--type 1 --system ntsc --wide) ;;
    esac
    # One clip a day from 2001 on, each starting at its own second.
    start=$(date -u -d "2001-01-01 +$i days +$((i % 86400)) seconds" '+%Y-%m-%d %H:%M:%S')
    "$dvgen" "${opts[@]}" --frames 3 --start "$start" "$folder/clip_$(printf %05d "$i").avi" >/dev/null
  done
  touch "$folder/.complete"
fi
cat "$folder"/*.avi >/dev/null  # every command reads the clips from the page cache

: >"$work/times"
sample=("$folder"/clip_*0.avi)  # every tenth clip
ffprobe_each() {
  local f
  for f in "${sample[@]}"; do ffprobe -v error -show_format -show_streams "$f"; done
}

# One untimed run of each, so that every program's own files are cached too.
"$cli" --list "$folder" >/dev/null 2>&1
mediainfo "$folder"/*.avi >/dev/null
listed=$("$cli" --list "$folder" 2>/dev/null | wc -l)
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed tavrin "$cli" --list "$folder"
  timed mediainfo mediainfo "$folder"/*.avi
  timed ffprobe ffprobe_each
done

ours=$(median tavrin)
mi=$(median mediainfo)
fp=$(median ffprobe)
echo "folder: $folder ($files clips of 3 frames, $listed listed by tavrin-cli), $runs runs, medians"
awk -v n="$files" -v s="${#sample[@]}" -v o="$ours" -v m="$mi" -v f="$fp" 'BEGIN {
  printf "tavrin-cli --list          %8.3f s for %d files   %8.3f ms per file\n", o / 1e6, n, o / n / 1e3
  printf "mediainfo, one run         %8.3f s for %d files   %8.3f ms per file\n", m / 1e6, n, m / n / 1e3
  printf "ffprobe, one run per file  %8.3f s for %d files   %8.3f ms per file\n", f / 1e6, s, f / s / 1e3
  printf "per file: mediainfo/tavrin %.2f   ffprobe/tavrin %.2f\n", m / o, (f / s) / (o / n) }'
if [ "$listed" -ne "$files" ]; then
  echo "check: tavrin-cli listed $listed of $files files" >&2
  exit 1
fi
