#!/usr/bin/env bash
# Times opening a folder of DV clips in the window (`tavrin FOLDER /sa quit`,
# offscreen: every file turned into a record on the opening thread and
# listed on the window's thread) beside `tavrin-cli --list FOLDER`, and
# reports the longest time the window's event loop did not run meanwhile
# (the window measures it when TAVRIN_EVENT_LOOP_REPORT names a file).
#
# usage: bench/open_folder_window.sh BUILD_DIR [FILES] [RUNS]
#   BUILD_DIR  a build tree without sanitizers (tavrin, tavrin-cli and tavrin-dvgen are built there)
#   FILES      clips in the folder (default 1000)
#   RUNS       timed runs of each command (default 3)
#
# The clips are made by tavrin-dvgen into BUILD_DIR/bench-open-window/FILES
# (3 frames each); they are removed afterwards unless KEEP=1.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=$(cd "${1:?usage: open_folder_window.sh BUILD_DIR [FILES] [RUNS]}" && pwd)
files=${2:-1000}
runs=${3:-3}
gui=$build/src/ui/tavrin
cli=$build/src/cli/tavrin-cli
dvgen=$build/tools/dvgen/tavrin-dvgen

build_targets "$build" tavrin tavrin-cli tavrin-dvgen

work=$build/bench-open-window
folder=$work/$files
home=$work/home
cleanup() {
  rm -f "$work/times" "$work/err"
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$folder" "$home"; fi
}
trap cleanup EXIT

if [ ! -f "$folder/.complete" ]; then
  echo "making $files clips with tavrin-dvgen..." >&2
  rm -rf "$folder"
  mkdir -p "$folder"
  for ((i = 0; i < files; i++)); do
    if ((i % 2)); then opts=(--type 1 --system ntsc); else opts=(--type 2 --system pal); fi
    start=$(date -u -d "2001-01-01 +$i days" '+%Y-%m-%d %H:%M:%S')
    "$dvgen" "${opts[@]}" --frames 3 --start "$start" "$folder/clip_$(printf %05d "$i").avi" >/dev/null
  done
  touch "$folder/.complete"
fi
cat "$folder"/*.avi >/dev/null

# The window keeps no settings of the bench: a home of its own.
mkdir -p "$home"
window() {
  HOME=$home XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=offscreen \
    TAVRIN_EVENT_LOOP_REPORT=$work/loop.$run "$gui" "$folder" /sa quit
}

: >"$work/times"
"$cli" --list "$folder" >/dev/null 2>&1
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs..." >&2
  timed cli "$cli" --list "$folder"
  timed window window
done
cli_us=$(median cli)
win_us=$(median window)
echo "folder: $folder ($files clips of 3 frames), $runs runs, medians"
awk -v n="$files" -v c="$cli_us" -v w="$win_us" 'BEGIN {
  printf "tavrin-cli --list               %8.3f s   %8.3f ms per file\n", c / 1e6, c / n / 1e3
  printf "tavrin window, start to quit    %8.3f s   %8.3f ms per file\n", w / 1e6, w / n / 1e3 }'
for ((run = 1; run <= runs; run++)); do
  awk -v run="$run" '{ v[$1] = $2 } END {
    printf "window run %d: opening %d ms for %d files listed, longest event-loop gap %d ms\n",
      run, v["open_ms"], v["listed"], v["longest_gap_ms"] }' "$work/loop.$run"
  rm -f "$work/loop.$run"
done
