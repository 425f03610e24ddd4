#!/usr/bin/env bash
# CPU use of the window program driving at film speed, beside mpv showing the same file in a
# window of the same size on the same kind of X server, in the same run.
#
#   MODE wide:    the wide view full screen on a 1920 x 1080 Xvfb, train 789 with its route
#                 video replaced by an HD route video (a camera's 1080p clip of SECONDS + 20 s
#                 converted with --size 1920x1080, made once by bench_wide_view); mpv --vo=x11
#                 full screen on the same file. Target: at most 0.7 x mpv, no late frames.
#   MODE classic: the classic cab at 1x on the demo (a 1280 x 1024 Xvfb); mpv --vo=x11 in a
#                 640 x 440 window on the demo's video. Target: no worse than before.
#
# The program drives on automatic (Shift+F1 after Start: one new frame every tick), settles
# SETTLE seconds, then its user + system CPU time is read from /proc across SECONDS; mpv is
# measured the same way over the same stretch of its playback. Late frames: the drive record's
# presentations that skipped a published frame (tokens P2..P9, and "shown" inputs).
# Both run on the processors CORES (default 2,3; the X server is left free).
#
#     [CORES=a,b] bench/wide_view_cpu.sh [BUILD_DIR] [SECONDS] [MODE] [SETTLE]
#                                 (defaults: build, 30, wide, 4)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-30}"
mode="${3:-wide}"
settle="${4:-4}"
cores="${CORES:-2,3}"
program="$build/app/evoruvozu"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ -d "$build/demo" ] || { echo "no demo in $build/demo" >&2; exit 1; }
command -v mpv >/dev/null || { echo "mpv is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/evoruvozu" "$work/data"
case "$mode" in
wide)
    screen=1920x1080x24
    clip_seconds=$((seconds + settle + 20))
    route="$build/bench/clips/route-1080p-${clip_seconds}s-v2.avi"
    if [ ! -f "$route" ]; then
        EVO_WIDE_CLIP_SECONDS=$clip_seconds "$build/bench/bench_wide_view" \
            --benchmark_filter=BM_StationJump >/dev/null 2>&1
    fi
    [ -f "$route" ] || { echo "no HD route video $route" >&2; exit 1; }
    scenario="$work/scenario"
    mkdir -p "$scenario/video"
    for f in "$build/demo"/*; do
        [ "$(basename "$f")" = video ] || cp -r "$f" "$scenario/"
    done
    ln "$route" "$scenario/video/hd.avi" 2>/dev/null || cp "$route" "$scenario/video/hd.avi"
    # [Path] names the HD video, [StartPos] its first frame.
    python3 - "$scenario/789_line.txt" <<'PY'
import sys
p = sys.argv[1]
lines = open(p, "rb").read().split(b"\n")
for i, l in enumerate(lines):
    if l.strip() == b"[Path]":
        lines[i + 1] = b"video\\hd.avi" + (b"\r" if lines[i + 1].endswith(b"\r") else b"")
    if l.strip() == b"[StartPos]":
        lines[i + 1] = b"0" + (b"\r" if lines[i + 1].endswith(b"\r") else b"")
open(p, "wb").write(b"\n".join(lines))
PY
    printf '[view]\nwide=true\nfullScreen=true\n' >"$work/config/evoruvozu/evoruvozu.conf"
    video="$route"
    mpv_window="--fs"
    label="wide view, 1080p, full screen 1920 x 1080"
    ;;
classic)
    screen=1280x1024x24
    scenario="$build/demo"
    video="$build/demo/video/789.avi"
    mpv_window="--geometry=640x440 --autofit=640x440"
    label="classic cab, demo, 1x"
    ;;
*) echo "MODE is wide or classic" >&2; exit 2 ;;
esac

printf "wait 300\nmovie\nwait 2200\ntrain 789\nwait 500\nstart\nwait 100\nfkey 1 shift\nwait %d\nclose\nwait 500\nquit\n" \
    $(((seconds + settle + 3) * 1000)) >"$work/smoke.txt"

hz="$(getconf CLK_TCK)"
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# CPU of process $1 across $seconds after $settle, in percent of one core.
measure() {
    sleep "$settle"
    local t0 t1 s0 s1
    t0="$(ticks "$1")"
    s0="$(date +%s%N)"
    sleep "$seconds"
    t1="$(ticks "$1")"
    s1="$(date +%s%N)"
    awk -v d=$((t1 - t0)) -v hz="$hz" -v ns=$((s1 - s0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }'
}

# The program.
(cd "$scenario" && XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb \
    EVO_SMOKE_SCRIPT="$work/smoke.txt" timeout $((seconds + settle + 60)) \
    xvfb-run -a -s "-screen 0 $screen" sh -c 'taskset -c "$4" "$1" "$2" & echo $! >"$3"; wait $!' \
    sh "$program" "$scenario" "$work/pid" "$cores" >"$work/log" 2>&1) &
runner=$!
for _ in $(seq 300); do
    grep -q '^smoke: start' "$work/log" 2>/dev/null && break
    sleep 0.1
done
grep -q '^smoke: start' "$work/log" || { cat "$work/log" >&2; echo "no start" >&2; exit 1; }
ours="$(measure "$(cat "$work/pid")")"
wait "$runner" || true

# mpv on the same file, window and display size.
(timeout $((seconds + settle + 30)) xvfb-run -a -s "-screen 0 $screen" sh -c \
    'taskset -c "$1" mpv --no-config --really-quiet --no-audio --vo=x11 '"$mpv_window"' \
     --length='$((seconds + settle + 2))' "$2" & echo $! >"$3"; wait $!' \
    sh "$cores" "$video" "$work/mpvpid" >"$work/mpvlog" 2>&1) &
player=$!
for _ in $(seq 100); do
    [ -s "$work/mpvpid" ] && break
    sleep 0.1
done
theirs="$(measure "$(cat "$work/mpvpid")")"
wait "$player" || true

# Presentations that skipped a published frame, from the drive's record.
record="$(find "$work/data" -name '*.drive' | head -1)"
late=$(awk '$1 == "g" { n = $2; t = $3; c = gsub(/P[2-9]/, "", t); late += n * c }
            $1 == "p" { t = $2; late += gsub(/P[2-9]/, "", t) }
            $1 == "i" && $4 == "shown" { late++ }
            END { print late + 0 }' "$record")
shown=$(awk '$1 == "g" { n = $2; t = $3; c = gsub(/P/, "", t); p += n * c }
             $1 == "p" { t = $2; p += gsub(/P/, "", t) }
             END { print p + 0 }' "$record")
awk -v a="$ours" -v b="$theirs" -v label="$label" -v late="$late" -v shown="$shown" 'BEGIN {
    printf "%s: program %.2f%% of a core, mpv --vo=x11 %.2f%%, ratio %.2f; %d of %d presentations late\n",
           label, a, b, (b > 0 ? a / b : 0), late, shown
}'
