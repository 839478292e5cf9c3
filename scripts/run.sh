#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it on the files given, or
# on sample clips it makes when none are given: the window when a display is
# there, else what the headless front end shows of the same files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/setup.sh
BUILD_TARGETS="tavrin tavrin-cli tavrin-dvgen" ./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TESTS=OFF
if [ $# -eq 0 ]; then
  clips=build/sample-clips
  mkdir -p "$clips"
  # A PAL type 2 clip whose recording date jumps, with a scene change and a
  # stretch without date, and an NTSC type 1 clip in 16:9 with 12-bit sound.
  build/tools/dvgen/tavrin-dvgen --type 2 --system pal --frames 75 --start "2005-06-14 10:20:30" \
    --jump 50="2005-06-15 08:00:00" --nodate 60-64 --cut 50 "$clips/type2_pal.avi"
  build/tools/dvgen/tavrin-dvgen --type 1 --system ntsc --wide --audio 32k12 --frames 60 \
    --start "1999-12-31 23:59:58" "$clips/type1_ntsc.avi"
  set -- "$clips/type2_pal.avi" "$clips/type1_ntsc.avi"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/ui/tavrin "$@"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): showing what the window would show, as text."
echo
# What the information panel shows, then the first frame of each scene as
# the date detector finds them, and the RIFF structure report.
build/src/cli/tavrin-cli --info "$@"
for f in "$@"; do
  echo
  build/src/cli/tavrin-cli --frames "$f" --breaks
  echo
  build/src/cli/tavrin-cli --report "$f"
done
