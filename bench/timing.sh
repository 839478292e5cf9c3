# Shared by the bench scripts (sourced): building what they time, and times
# kept as "NAME MICROSECONDS" lines in "$work/times", which the script
# empties before its first run.

# Builds TARGET... in the build tree BUILD, warning when it is a sanitizer
# build, whose times say little.
build_targets() {
  local build=$1
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$build" "${targets[@]}" >/dev/null
  if grep -q '^TAVRIN_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "warning: $build is a sanitizer build; its times say little" >&2
  fi
}

# Runs one command, output dropped, and appends its time; a failing command
# shows its errors and ends the bench.
timed() {
  local name=$1
  shift
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; echo "failed: $*" >&2; exit 1; }
  t1=$(date +%s%N)
  echo "$name $(((t1 - t0) / 1000))" >>"$work/times"
}

# The median of the times kept under NAME.
median() {
  awk -v name="$1" '$1 == name { print $2 }' "$work/times" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
