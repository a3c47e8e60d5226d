#!/usr/bin/env bash
# Regenerates the capture that gr-satellites writes for the intake tests:
#   tests/fixtures/grsat-pass-frames.hex  the frames, from make_grsat_frames
#   tests/fixtures/grsat-pass.kss         the same frames written by
#                                         gr-satellites' own KISS file sink
# gr-satellites stamps every frame with the time it writes it, so a new capture
# has new times: the script prints the first one, which the reader's test of
# this capture asserts.
#
#   tools/make_grsat_fixture.sh          (BUILD=build-dir to use another build)
#
# Needs Debian's gr-satellites and GNU Radio (only this script and the other
# gr-satellites tools do; building and testing the decoder do not).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
# gr-satellites is installed for Debian's own Python, whatever python3 is first on PATH.
PYTHON=${PYTHON:-/usr/bin/python3}
FIXTURES=tests/fixtures

if ! "$PYTHON" -c 'import satellites.components.datasinks' 2>/dev/null; then
    echo "make_grsat_fixture: gr-satellites is not installed for $PYTHON. Install it with:" >&2
    echo "  apt-get install -y --no-install-recommends gr-satellites gnuradio" >&2
    exit 2
fi

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -DSKARNA_WINDOW=OFF -DSKARNA_BENCH=OFF > /dev/null
fi
cmake --build "$BUILD" -j2 --target make_grsat_frames skarna-decode > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$BUILD/make_grsat_frames" 60 > "$work/grsat-pass-frames.hex"
# GNU Radio 3.10 warns that gr-satellites' PDU block has moved: nothing to act on here.
"$PYTHON" tools/grsat_write_kiss.py --frames "$work/grsat-pass-frames.hex" --out "$work/grsat-pass.kss" |
    { grep -v 'has moved to gr-pdu' || true; }

# The decoder must read back all 60 frames before the capture replaces the old one.
summary=$("$BUILD/skarna-decode" "$work/grsat-pass.kss")
if ! grep -qx 'beacon records: 60' <<< "$summary"; then
    echo "make_grsat_fixture: the decoder does not read 60 frames from the new capture:" >&2
    echo "$summary" >&2
    exit 1
fi

mkdir -p "$FIXTURES"
mv "$work/grsat-pass-frames.hex" "$work/grsat-pass.kss" "$FIXTURES/"
echo "wrote $FIXTURES/grsat-pass-frames.hex and $FIXTURES/grsat-pass.kss"
grep -E '^(beacon|EPS|OBC) records|beacon time' <<< "$summary"
echo "KissPeerCapture.ReadsACaptureWrittenByGrSatellites asserts the first beacon time: update it."
