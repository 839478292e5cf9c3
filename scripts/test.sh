#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then gives each fuzz target a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build-asan -DTAVRIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The writer's test of a file above 4 GiB needs about 5 GB for a moment.
free_kb=$(df -Pk build-asan | awk 'NR==2 {print $4}')
if [ "${free_kb:-0}" -lt 12000000 ]; then
  echo "test: less than 12 GB free, skipping the tests of files above 4 GiB" >&2
  export TAVRIN_SKIP_LARGE_FILE_TESTS=1
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j2 --timeout 600
./tests/fuzz/run.sh "${TAVRIN_FUZZ_SECONDS:-10}"
