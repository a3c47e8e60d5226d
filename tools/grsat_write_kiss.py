#!/usr/bin/python3
"""Writes a KISS capture through gr-satellites' own KISS file sink, the one
behind `gr_satellites --kiss_out`: a timestamp frame (command byte 9, the
milliseconds since 1970 as 8 big-endian bytes) before every frame, both
KISS-escaped. The frames come from a file of one frame a line in hexadecimal.

Needs Debian's gr-satellites on GNU Radio 3.10, run by the Python it was
built for (/usr/bin/python3).
"""

import argparse
import os
import sys
import time

from gnuradio import blocks, gr

# gr-satellites 4.4 still names the item type of its PDU blocks blocks.byte_t,
# which GNU Radio 3.10 keeps in gr.types.
if not hasattr(blocks, 'byte_t'):
    blocks.byte_t = gr.types.byte_t

from satellites.components.datasinks import kiss_file_sink  # noqa: E402

from grsat_frame_source import frame_source, read_hex_frames  # noqa: E402

FEND = 0xC0


def kiss_frames_in(path):
    """How many frames between FENDs the file holds."""
    with open(path, 'rb') as capture:
        data = capture.read()
    return sum(1 for run in data.split(bytes([FEND])) if run)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--frames', required=True, help='frames, one a line in hexadecimal')
    parser.add_argument('--out', required=True, help='the KISS capture to write (replaced)')
    parser.add_argument('--delay', type=float, default=0.02,
                        help='seconds between frames, so that their timestamps differ (default 0.02)')
    args = parser.parse_args()

    frames = read_hex_frames(args.frames)
    if os.path.exists(args.out):
        os.remove(args.out)

    top = gr.top_block('grsat_write_kiss')
    source = frame_source(frames, args.delay)
    sink = kiss_file_sink(args.out, append=False)
    top.msg_connect((source, 'out'), (sink, 'in'))
    top.start()
    source.go()
    source.finished.wait()
    # The sink turns each PDU into a stream of bytes on its own threads: wait
    # until every timestamp frame and frame has reached the file.
    expected = 2 * len(frames)
    deadline = time.monotonic() + 10
    while kiss_frames_in(args.out) < expected and time.monotonic() < deadline:
        time.sleep(0.1)
    top.stop()
    top.wait()

    written = kiss_frames_in(args.out)
    if written != expected:
        sys.exit(f'{args.out}: {written} KISS frames written, {expected} expected')
    print(f'{args.out}: {len(frames)} frames with their timestamp frames, '
          f'{os.path.getsize(args.out)} bytes')


if __name__ == '__main__':
    main()
