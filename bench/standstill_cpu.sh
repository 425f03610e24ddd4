#!/usr/bin/env bash
# CPU use of the window program standing still, or driving, with the route video shown.
#
# Starts the program under Xvfb in BUILD/demo, drives it with the smoke script (movie away,
# train 789, Start), lets the instruments settle for SETTLE seconds (the brake cylinder and
# voltmeter needles move for about 5 s after Start), then reads the process's user + system
# CPU time from /proc/PID/stat across SECONDS seconds and prints it as a percentage of one
# core, with the share of each thread (by thread id; the first line whose id is the process id
# is the window thread). MODE "drive" switches on automatic running (Shift+F1) right after
# Start and waits SETTLE seconds (default 45: the demo's train 789 then runs at about 74 km/h,
# a new video frame every tick) before measuring. Targets: standing < 1 %, driving < 3 %.
# As the benchmarks, the program runs on one core (CORE, default 2; the X server is left free):
# on a machine with many cores its threads would otherwise wake each other across cores, which
# costs more than on one. CORE=all leaves it unpinned.
# Not run by CI; run by hand after a change to the painting, the video or the sound:
#
#     [CORE=N|all] bench/standstill_cpu.sh [BUILD_DIR] [SECONDS] [SETTLE] [MODE]
#                             (defaults: build-perf, 10, 6 standing or 45 driving, stand)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-perf}" && pwd)"
seconds="${2:-10}"
mode="${4:-stand}"
case "$mode" in
stand) settle="${3:-6}" drive="" label="standing still" ;;
drive) settle="${3:-45}" drive='fkey 1 shift\n' label="driving" ;;
*) echo "MODE is stand or drive" >&2; exit 2 ;;
esac
program="$build/app/evoruvozu"
core="${CORE:-2}"
pin=""
[ "$core" = all ] || pin="taskset -c $core"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ -d "$build/demo" ] || { echo "no demo in $build/demo (ninja -C $build demo)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf "wait 300\nmovie\nwait 2200\ntrain 789\nwait 500\nstart\nwait 100\n${drive}wait %d\nclose\nwait 200\nquit\n" \
    $(((seconds + settle + 5) * 1000)) >"$work/smoke.txt"

# Its own settings and drive records, so that neither the user's last folder nor a record
# written meanwhile changes the figure.
mkdir -p "$work/config" "$work/data"
cd "$build/demo"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb \
    EVO_SMOKE_SCRIPT="$work/smoke.txt" timeout $((seconds + settle + 40)) \
    xvfb-run -a sh -c '$4 "$1" "$2" & echo $! >"$3"; wait $!' sh "$program" "$build/demo" \
    "$work/pid" "$pin" >"$work/log" 2>&1 &
runner=$!

# Waits for Start, then for the instruments to settle.
for _ in $(seq 200); do
    grep -q '^smoke: start' "$work/log" 2>/dev/null && break
    sleep 0.1
done
grep -q '^smoke: start' "$work/log" || { cat "$work/log" >&2; echo "no start" >&2; exit 1; }
sleep "$settle"
pid="$(cat "$work/pid")"

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# The same per thread (name and ticks), to show where the time goes.
threads() { for t in /proc/$pid/task/*; do
    awk '{ sub(/^[0-9]+ \(/, ""); split($0, a, ") "); split(a[2], f, " ");
           print "'"${t##*/}"'", a[1], f[12] + f[13] }' "$t/stat"; done; }
threads >"$work/threads0"
t0="$(ticks)"
start_ns="$(date +%s%N)"
sleep "$seconds"
t1="$(ticks)"
end_ns="$(date +%s%N)"
threads >"$work/threads1"
wait "$runner" || true

hz="$(getconf CLK_TCK)"
awk -v d=$((t1 - t0)) -v hz="$hz" -v ns=$((end_ns - start_ns)) -v label="$label" 'BEGIN {
    wall = ns / 1e9; cpu = d / hz
    printf "%s: %.2f s CPU in %.2f s = %.2f%% of one core\n", label, cpu, wall, 100 * cpu / wall
}'
awk -v hz="$hz" 'NR == FNR { before[$1] = $NF; next }
    { d = $NF - before[$1]; if (d > 0) { $NF = ""; printf "  thread %s%.2f s\n", $0, d / hz } }' \
    "$work/threads0" "$work/threads1"
