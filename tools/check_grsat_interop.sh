#!/usr/bin/env bash
# Checks that skarna-decode reads frames live from gr-satellites' KISS server as
# it reads them from gr-satellites' KISS file: gr-satellites serves the frames
# of tests/fixtures/grsat-pass-frames.hex on a free loopback port,
# `skarna-decode --connect` records them into a CSV export, and that export must
# equal the export of tests/fixtures/grsat-pass.kss except for the time column
# (the server stamps the frames with the time it sends them).
#
#   tools/check_grsat_interop.sh         (BUILD=build-dir to use another build)
#
# Exit status: 0 PASS, 1 FAIL, 2 something needed is missing, 3 skarna-decode
# has no --connect.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
# gr-satellites is installed for Debian's own Python, whatever python3 is first on PATH.
PYTHON=${PYTHON:-/usr/bin/python3}
DECODE=$BUILD/skarna-decode
FRAMES=tests/fixtures/grsat-pass-frames.hex
CAPTURE=tests/fixtures/grsat-pass.kss
# Bounds on every wait, so that the check ends by itself whatever fails.
SERVER_START_SECONDS=20
DECODE_SECONDS=60

if ! "$PYTHON" -c 'import satellites.components.datasinks' 2>/dev/null; then
    echo "check_grsat_interop: gr-satellites is not installed for $PYTHON. Install it with:" >&2
    echo "  apt-get install -y --no-install-recommends gr-satellites gnuradio" >&2
    exit 2
fi
if [ ! -x "$DECODE" ]; then
    echo "check_grsat_interop: $DECODE is not built. Build it with:" >&2
    echo "  cmake -S . -B $BUILD -DSKARNA_WINDOW=OFF -DSKARNA_BENCH=OFF && cmake --build $BUILD -j2 --target skarna-decode" >&2
    exit 2
fi
# The help is read whole first: grep -q would stop reading early, and under
# pipefail the writer's broken pipe would count as "no --connect".
if ! grep -q -- '--connect' <<<"$("$DECODE" --help)"; then
    echo "check_grsat_interop: $DECODE does not know --connect yet: nothing to check." >&2
    exit 3
fi

work=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    "$PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The system names a free port; another program may take it before the server
# binds it, so a server that stops at once is started again on a new port.
port=""
for attempt in 1 2 3; do
    candidate=$(free_port)
    "$PYTHON" tools/grsat_kiss_server.py --frames "$FRAMES" --port "$candidate" --wait-client \
        --client-timeout "$DECODE_SECONDS" --delay 0.02 > "$work/server.log" 2>&1 &
    server=$!
    for _ in $(seq $((SERVER_START_SECONDS * 10))); do
        if grep -q '^listening on' "$work/server.log"; then port=$candidate; break; fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$port" ] && break
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
done
if [ -z "$port" ]; then
    echo "check_grsat_interop: the gr-satellites KISS server did not start:" >&2
    cat "$work/server.log" >&2
    exit 2
fi
echo "gr-satellites serves $(grep -c . "$FRAMES") frames on 127.0.0.1:$port"

decode_status=0
timeout "$DECODE_SECONDS" "$DECODE" --connect "127.0.0.1:$port" --csv="$work/out.csv" --quiet \
    > "$work/decode.log" 2>&1 || decode_status=$?
server_status=0
wait "$server" || server_status=$?
server=""

"$DECODE" --csv="$work/ref.csv" "$CAPTURE" > /dev/null

# Everything but the time column, line by line, the header included.
cut -d';' -f2- "$work/ref.csv" > "$work/ref.values"
touch "$work/out.csv"
cut -d';' -f2- "$work/out.csv" > "$work/out.values"
expected=$(($(wc -l < "$work/ref.values") - 1))
received=$(($(wc -l < "$work/out.values") - 1))
[ "$received" -ge 0 ] || received=0
differing=$(awk 'NR == FNR { ref[FNR] = $0; next } FNR in ref && ref[FNR] != $0 { n++ } END { print n + 0 }' \
    "$work/ref.values" "$work/out.values")
untimed=$(awk -F';' 'NR > 1 && $1 == "" { n++ } END { print n + 0 }' "$work/out.csv")

if [ "$decode_status" -eq 0 ] && [ "$received" -eq "$expected" ] && [ "$differing" -eq 0 ] &&
    [ "$untimed" -eq 0 ] && [ -s "$work/out.csv" ]; then
    echo "PASS: $received of $expected records equal the capture's, time column aside"
    exit 0
fi
echo "FAIL: $received records received, $expected expected; $differing lines of the exports differ" \
    "(time column aside); $untimed records without a time"
[ "$decode_status" -eq 0 ] || echo "  skarna-decode --connect ended with status $decode_status (124: stopped after $DECODE_SECONDS s)"
[ "$server_status" -eq 0 ] || echo "  the gr-satellites server ended with status $server_status"
sed 's/^/  skarna-decode: /' "$work/decode.log" | head -20
exit 1
