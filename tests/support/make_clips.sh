#!/usr/bin/env bash
# Makes the DV clips the tests share, with tools we did not write: ffmpeg for
# raw DV and type 2 AVI files, dvgrab for type 1 and OpenDML type 2 files.
# The clips are made once per folder; a stamp holding this script's checksum
# tells whether the folder is up to date.
set -euo pipefail
out=${1:?usage: make_clips.sh OUTPUT_FOLDER}
mkdir -p "$out"
out=$(cd "$out" && pwd)
stamp="$out/.stamp"
sum=$(sha1sum "$0" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
  exit 0
fi
rm -f "$out"/*.avi "$out"/*.dv "$stamp"
cd "$out"

ff() { ffmpeg -nostdin -v error -y "$@"; }

# Raw DV with known recording date and timecode (ffmpeg's dv muxer writes the
# date, time and timecode packs from these options).
ff -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 \
   -t 1 -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 \
   -metadata creation_time=2025-06-14T10:20:30Z -timecode 01:02:03:04 -f dv raw_pal.dv
ff -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i sine=frequency=440:sample_rate=48000 \
   -t 1 -c:v dvvideo -pix_fmt yuv411p -c:a pcm_s16le -ac 2 \
   -metadata creation_time=1999-12-31T23:59:50Z -timecode 00:10:20:05 -f dv raw_ntsc.dv

# Type 2: separate "vids"/"dvsd" and "auds" streams.
ff -i raw_pal.dv -c copy -f avi type2_pal.avi
ff -i raw_ntsc.dv -c copy -f avi type2_ntsc.avi

# DV straight from ffmpeg's encoder: no date, time or timecode packs at all,
# and 32 kHz sound.
ff -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=frequency=300:sample_rate=32000 \
   -t 0.4 -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f avi nodate_pal.avi

# An AVI that is not DV.
ff -f lavfi -i testsrc=size=320x240:rate=10 -f lavfi -i sine=sample_rate=22050 \
   -t 1 -c:v mjpeg -c:a pcm_u8 -ac 1 -f avi mjpeg.avi

# dvgrab writes the video to standard output when that is not a file or a
# terminal (/dev/null included), so its output goes to a log file. Reading a
# file, dvgrab now and then sees the end of its input before capture starts
# and writes nothing; such a run is repeated.
#   grab OUTPUT INPUT FRAMES DVGRAB_OPTION...
grab() {
  local output=$1 input=$2 frames=$3; shift 3
  local prefix=${output%.avi}_ attempt
  for attempt in 1 2 3 4 5 6; do
    rm -f "$prefix"*.avi
    timeout 120 dvgrab -I "$input" "$@" -size 0 "$prefix" >dvgrab.log 2>&1 </dev/null || true
    if [ -f "${prefix}001.avi" ] && grep -q " $frames frames" dvgrab.log; then
      mv "${prefix}001.avi" "$output"
      return 0
    fi
  done
  echo "make_clips: dvgrab did not write $output:" >&2
  cat dvgrab.log >&2
  return 1
}

# Type 1: one interleaved "iavs" stream, with an OpenDML super index.
grab type1_pal.avi raw_pal.dv 25 -format dv1
grab type1_ntsc.avi raw_ntsc.dv 29 -format dv1
# Type 2 as dvgrab writes it with the OpenDML extensions.
grab type2_pal_odml.avi raw_pal.dv 25 -format dv2 -opendml

rm -f dvgrab.log
echo "$sum" > "$stamp"
