#!/usr/bin/env bash
# Key to sound through a real OpenAL output device, on a machine with or without a sound card.
#
# Starts a private PulseAudio server (its own folder, socket and settings; nothing of the
# user's is read or changed) with one null sink at 48 kHz, runs bench_device_latency against
# it through OpenAL Soft's pulse backend with the program's own device settings, prints
# OpenAL Soft's period and buffer as it reports them, and stops the server. Target: play call
# to sound at the sink under 10 ms. Not run by CI (no test needs it); needs the Debian package
# pulseaudio, which scripts/install-deps leaves out for that reason:
#
#     apt-get install pulseaudio
#     bench/device_latency.sh [BUILD_DIR] [RUNS]      (defaults: build-perf, 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-perf}" && pwd)"
runs="${2:-5}"
bench="$build/bench/bench_device_latency"
[ -x "$bench" ] || { echo "no benchmark at $bench (ninja -C $build bench_device_latency)" >&2; exit 1; }
command -v pulseaudio >/dev/null || { echo "no pulseaudio (apt-get install pulseaudio)" >&2; exit 1; }

work="$(mktemp -d)"
server=""
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_server EXIT

mkdir -p "$work/home" "$work/run"
cat >"$work/server.pa" <<EOF
load-module module-null-sink sink_name=evo_null rate=48000 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/run/native
set-default-sink evo_null
EOF
printf 'autospawn = no\n' >"$work/client.conf"

HOME="$work/home" XDG_RUNTIME_DIR="$work/run" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$work/server.log" \
    -F "$work/server.pa" &
server=$!
for _ in $(seq 50); do
    [ -S "$work/run/native" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
    sleep 0.1
done
[ -S "$work/run/native" ] || { echo "the PulseAudio server did not start" >&2; exit 1; }

# The client side: this server only, OpenAL Soft on its pulse backend with the program's own
# settings (no ALSOFT_CONF of the user's), its log in a file for the period it got.
export PULSE_SERVER="unix:$work/run/native" PULSE_CLIENTCONFIG="$work/client.conf"
export ALSOFT_DRIVERS=pulse ALSOFT_LOGLEVEL=3 ALSOFT_LOGFILE="$work/alsoft.log"
unset ALSOFT_CONF EVO_SOUND_LOOPBACK

# The sink's own latency while the benchmark plays: how late sink_ms may be at most.
(sleep 4 && pactl list sinks | grep -m1 'Latency:' >"$work/sink.txt" 2>/dev/null) &
probe=$!
"$bench" --benchmark_repetitions="$runs"
wait "$probe" || true

echo
echo "null sink while playing: $(sed 's/^[[:space:]]*//' "$work/sink.txt" 2>/dev/null)"
echo "OpenAL Soft (asked for 128-frame periods x2):"
grep -m2 -E 'Post-reset|bufferAttrCallback' "$work/alsoft.log" | sed 's/^AL lib: (..) /  /'
