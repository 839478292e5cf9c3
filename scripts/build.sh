#!/usr/bin/env bash
# Configures and builds one build tree: build.sh FOLDER [CMAKE OPTIONS...]
# BUILD_TARGETS="a b" limits the build to those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
# Build trees of one checkout share compiler-cache hits: paths are hashed
# relative to the checkout, and the build folder's name is left out.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" "${targets[@]}"
