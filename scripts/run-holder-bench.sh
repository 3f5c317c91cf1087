#!/usr/bin/env bash
# The viewer's height-map passes beside Gwyddion's and OpenCV's, measured in
# one run on this machine: builds bench_holder (Release), runs both peer
# benchmarks and ours on the same sizes, and prints a table of ratios. Figures wander
# 10-30 % between runs on shared machines; only the ratios of one run count.
#
# Env: SIZES (default 1024,4096), REPS (default 5), BUILD (default
# build/release).
#
#   ours / Gwyddion  below 1 = faster than Gwyddion (its field is float64,
#                    ours float32 heights). flip_horizontal moves the heights
#                    and marks the image; flip_and_image adds the image's
#                    reversal that its next reader (a redraw) carries out.
#   ours / OpenCV    the same against OpenCV (float32 like ours; it keeps no
#                    bad points out of its filters, ours do). average_3x3 is
#                    set beside cv::blur; rotate90 turns the heights and the
#                    holder's image, two arrays, where OpenCV turns one.
#   ours / memcpy    the pass against a memcpy of the map's height bytes
#                    (N * N * 4) at the rate membw measured in the same run,
#                    one thread and all cores
#   ours / copy here the same against the copy bench_holder times beside the
#                    passes (one memcpy per thread): on a machine loaded by
#                    other work the two slow down together, where membw ran
#                    minutes earlier. At 1024 the copy stays in cache.
#   1T / all         our one-thread time over our all-cores time: how much
#                    the threads bring.
#   cores 1T, all    CPU time over wall time of our best run: the cores the
#                    run really had. Below 1 on one thread, or far below the
#                    thread count on all cores, the machine was shared and
#                    the 1T / all figure says little.
#
# The load average (uptime) is printed before and after the runs.
#
# plane_level (fit and subtraction, one thread in both runs) is set beside
# Gwyddion's fit_plane + plane_level. profile_diag cuts the profile from
# corner to corner, one sample per column, as Gwyddion's profile_diag_N
# does (its holder built); profile_half_slope, ours alone, a line at half
# that slope, where every other sample is interpolated between lines. After the table the script levels the
# same maps with both, without and with bad points (Gwyddion's masked fit
# for those), and prints the largest difference relative to the heights'
# range.
#
# PEER (default: shared/peers/gwyddion beside the repository's folder,
# that is scripts/../../shared/peers/gwyddion) says where the Gwyddion peer
# lives, OPENCV_PEER (default: shared/peers/opencv beside it) the OpenCV one.
set -euo pipefail
SCRIPTS=$(cd "$(dirname "$0")" && pwd)
cd "$SCRIPTS/.."
SIZES=${SIZES:-1024,4096}
REPS=${REPS:-5}
BUILD=${BUILD:-build/release}
PEER=${PEER:-$(cd .. && pwd)/shared/peers/gwyddion}
OPENCV_PEER=${OPENCV_PEER:-$(cd .. && pwd)/shared/peers/opencv}
if [ ! -f "$PEER/run.sh" ]; then
  echo "run-holder-bench: no Gwyddion peer at $PEER (set PEER to its folder)" >&2
  exit 2
fi
if [ ! -f "$OPENCV_PEER/run.sh" ]; then
  echo "run-holder-bench: no OpenCV peer at $OPENCV_PEER (set OPENCV_PEER to its folder)" >&2
  exit 2
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 bench_holder bench_plane_level_maps >/dev/null

mkdir -p "$BUILD/holder-bench"
echo "load before: $(uptime)"
OUT="$(pwd)/$BUILD/holder-bench/gwyddion" SIZES="$SIZES" REPS="$REPS" CONFIGS="st mt" \
  sh "$PEER/run.sh" > "$BUILD/holder-bench/gwyddion.json" 2> "$BUILD/holder-bench/gwyddion.log"
OUT="$(pwd)/$BUILD/holder-bench/opencv" SIZES="$SIZES" REPS="$REPS" CONFIGS="st mt" \
  sh "$OPENCV_PEER/run.sh" > "$BUILD/holder-bench/opencv.json" 2> "$BUILD/holder-bench/opencv.log"
"$BUILD/bench/bench_holder" --sizes="$SIZES" --reps="$REPS" \
  > "$BUILD/holder-bench/holder.json" 2> "$BUILD/holder-bench/holder.log"
echo "load after:  $(uptime)"
echo

python3 - "$BUILD/holder-bench/gwyddion.json" "$BUILD/holder-bench/holder.json" \
  "$BUILD/holder-bench/opencv.json" <<'PY'
import json, sys

peer = json.load(open(sys.argv[1]))
ours = json.load(open(sys.argv[2]))
opencv = json.load(open(sys.argv[3]))

# Our operation -> Gwyddion's (None: Gwyddion's library has no counterpart).
PEER_OP = {
    "stats": "stats_min_max_avg_rms", "histogram": "histogram_dh_8000", "colors": None,
    "colors_grey": None, "colors_viridis": None,
    "bitmap": None, "flip_horizontal": "flip_horizontal", "flip_and_image": "flip_horizontal",
    "rotate90": "rotate90_new",
    "average_3x3": "mean_3x3", "average_9x9": None, "median_3x3": "median_3x3", "median_5x5": "median_5x5",
    "build": None, "plane_level": "plane_fit_level", "stats_without_plane": None, "plane_level_unbuilt": None,
    "plane_level_off_origin": "plane_fit_level",
    "profile_diag": "profile_diag_N", "profile_half_slope": None,
}
# Our operation -> OpenCV's.
OPENCV_OP = {
    "stats": "stats_min_max_avg_rms", "histogram": "histogram_8000", "flip_horizontal": "flip_horizontal",
    "flip_and_image": "flip_horizontal", "rotate90": "rotate90", "average_3x3": "mean_3x3_blur",
    "median_3x3": "median_3x3", "median_5x5": "median_5x5", "plane_level": "plane_level",
    "plane_level_off_origin": "plane_level",
}
MEMORY_BOUND = {"rotate90", "stats", "histogram", "colors", "colors_grey", "colors_viridis", "bitmap", "flip_horizontal", "flip_and_image", "plane_level",
                 "stats_without_plane", "plane_level_unbuilt", "plane_level_off_origin"}

bw = {m["threads"]: m for m in peer["membw"]["membw"]}
all_threads = max(bw)

def best(results, op, n, field="best_ms"):
    for r in results:
        if r["op"] == op and r["N"] == n:
            return r.get(field)
    return None

def floor_ms(n, threads):
    return n * n * 4 / (bw[threads]["copy_GBps"] * 1e9) * 1e3

def cores(results, op, n):
    busy = best(results, op, n, "cores_busy")
    return busy if busy else None

def ratio(a, b):
    return a / b if a is not None and b else None

def cell(v, digits=2):
    return "-" if v is None else f"{v:.{digits}f}"

print(f"machine: {peer['machine']['cpu']}, {peer['machine']['nproc']} threads; "
      f"memcpy {bw[1]['copy_GBps']:.1f} GB/s (1 thread), {bw[all_threads]['copy_GBps']:.1f} GB/s "
      f"({all_threads} threads)")
print()
print("| op | N | ours 1T ms | Gwyddion 1T ms | ours/Gwy 1T | ours all ms | Gwyddion all ms "
      "| ours/Gwy all | OpenCV 1T ms | ours/OpenCV 1T | OpenCV all ms | ours/OpenCV all | memcpy 1T ms | ours/memcpy 1T | ours/memcpy all | copy here 1T ms "
      "| ours/copy here 1T | ours/copy here all | extra memory (x heights) | 1T / all | cores 1T | cores all |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
runs = ours["runs"]
sizes = sorted({r["N"] for r in runs["st"]})
for n in sizes:
    for op in PEER_OP:
        st = best(runs["st"], op, n)
        mt = best(runs["mt"], op, n)
        if st is None:
            continue
        gop = PEER_OP[op]
        gst = best(peer["runs"]["st"]["results"], gop, n) if gop else None
        gmt = best(peer["runs"]["mt"]["results"], gop, n) if gop else None
        cop = OPENCV_OP.get(op)
        cst = best(opencv["runs"]["st"]["results"], cop, n) if cop else None
        cmt = best(opencv["runs"]["mt"]["results"], cop, n) if cop else None
        extra = next(r["extra_memory"] for r in runs["st"] if r["op"] == op and r["N"] == n)
        bound = op in MEMORY_BOUND
        f1 = floor_ms(n, 1) if bound else None
        fa = floor_ms(n, all_threads) if bound else None
        c1 = best(runs["st"], "memcpy", n) if bound else None
        ca = best(runs["mt"], "memcpy", n) if bound else None
        print(f"| {op} | {n} | {cell(st)} | {cell(gst)} | {cell(ratio(st, gst))} "
              f"| {cell(mt)} | {cell(gmt)} | {cell(ratio(mt, gmt))} "
              f"| {cell(cst)} | {cell(ratio(st, cst))} | {cell(cmt)} | {cell(ratio(mt, cmt))} | {cell(f1)} "
              f"| {cell(ratio(st, f1))} | {cell(ratio(mt, fa))} | {cell(c1)} "
              f"| {cell(ratio(st, c1))} | {cell(ratio(mt, ca))} | {extra:.2f} "
              f"| {cell(ratio(st, mt))} | {cell(cores(runs['st'], op, n))} "
              f"| {cell(cores(runs['mt'], op, n))} |")
PY

# The same maps levelled by both: the peer's run.sh installed Gwyddion.
PEER_CHECK="$BUILD/holder-bench/plane_level_peer"
if [ ! -x "$PEER_CHECK" ] || [ bench/plane_level_peer.c -nt "$PEER_CHECK" ]; then
  # shellcheck disable=SC2046
  gcc -O2 -Wall -Wno-deprecated-declarations -o "$PEER_CHECK" bench/plane_level_peer.c \
    $(pkg-config --cflags --libs gwyddion) -lm
fi
echo
"$BUILD/bench/bench_plane_level_maps" $(echo "$SIZES" | tr ',' ' ') | "$PEER_CHECK"
