#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it on the files given, or
# on sample clips it makes when none are given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/setup.sh
BUILD_TARGETS="tavrin-cli" ./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TESTS=OFF
if [ $# -eq 0 ]; then
  ./tests/support/make_clips.sh build/sample-clips
  set -- build/sample-clips/type2_pal.avi build/sample-clips/type1_ntsc.avi
fi
for f in "$@"; do
  build/src/cli/tavrin-cli --report "$f"
done
