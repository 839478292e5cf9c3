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

# Runs one command, output dropped, and appends its times: NAME with the
# wall-clock time, NAME.cpu with the processor time it and its children
# used (user and system), which other work on the machine changes little.
# A failing command shows its errors and ends the bench.
timed() {
  local name=$1
  shift
  local TIMEFORMAT='%3R %3U %3S' status=0 real user sys
  { time "$@" >/dev/null 2>"$work/err"; } 2>"$work/clock" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$work/err" >&2
    echo "failed: $*" >&2
    exit 1
  fi
  read -r real user sys <"$work/clock"
  awk -v n="$name" -v r="$real" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%s %d\n%s.cpu %d\n", n, r * 1e6, n, (u + s) * 1e6 }' >>"$work/times"
}

# timed NAME TARGET COMMAND...: as timed, and NAME.disk: the time until
# TARGET (the command's output file, or a folder of outputs) is on the disk.
# The disk is synced before, so that no command pays for the one before.
timed_to_disk() {
  local name=$1 target=$2
  shift 2
  sync
  local t0 t1
  t0=$(date +%s%N)
  timed "$name" "$@"
  if [ -d "$target" ]; then sync "$target"/*; else sync "$target"; fi
  t1=$(date +%s%N)
  echo "$name.disk $(((t1 - t0) / 1000))" >>"$work/times"
}

# The median of the times kept under NAME.
median() {
  awk -v name="$1" '$1 == name { print $2 }' "$work/times" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# One line of medians and ratios under LABEL: the times kept under CP, FFMPEG
# and OURS (names as given to timed).
report_ratios() {
  local label=$1 cp ff ours
  cp=$(median "$2")
  ff=$(median "$3")
  ours=$(median "$4")
  awk -v l="$label" -v c="$cp" -v f="$ff" -v o="$ours" 'BEGIN {
    printf "%-16s cp %7.3f s   ffmpeg %7.3f s   tavrin %7.3f s   ffmpeg/cp %.3f   tavrin/cp %.3f   tavrin/ffmpeg %.3f\n",
      l, c / 1e6, f / 1e6, o / 1e6, f / c, o / c, o / f }'
}
