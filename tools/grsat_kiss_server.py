#!/usr/bin/python3
"""Serves frames as gr-satellites' KISS server does (`gr_satellites
--kiss_server`): its own KISS server sink on 127.0.0.1 sends every client a
timestamp frame (command byte 9, the milliseconds since 1970 as 8 big-endian
bytes) and then the frame (command byte 0), both KISS-escaped, the same bytes
its file sink writes. The frames come from a file of one frame a line in
hexadecimal; the server stops a short grace after the last one.

The sink sends only to clients connected at the time, and cannot say whether
any is: --wait-client watches the system's table of TCP connections for one to
the port instead (Linux), else the frames start after --start-delay.

Needs Debian's gr-satellites on GNU Radio 3.10, run by the Python it was
built for (/usr/bin/python3).
"""

import argparse
import sys
import time

from gnuradio import blocks, gr

# gr-satellites 4.4 still names the item type of its PDU blocks blocks.byte_t,
# which GNU Radio 3.10 keeps in gr.types.
if not hasattr(blocks, 'byte_t'):
    blocks.byte_t = gr.types.byte_t

from satellites.components.datasinks import kiss_server_sink  # noqa: E402

from grsat_frame_source import frame_source, read_hex_frames  # noqa: E402

ADDRESS = '127.0.0.1'
TCP_ESTABLISHED = '01'
# Time for the sink to take in a connection the system has already accepted.
ACCEPT_SETTLE = 0.3


def client_connected(port):
    """Whether the system holds an established TCP connection to the port."""
    for table in ('/proc/net/tcp', '/proc/net/tcp6'):
        try:
            with open(table, encoding='ascii') as rows:
                next(rows)
                for row in rows:
                    fields = row.split()
                    local_port = int(fields[1].rsplit(':', 1)[1], 16)
                    if local_port == port and fields[3] == TCP_ESTABLISHED:
                        return True
        except OSError:
            continue
    return False


def wait_for_client(port, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if client_connected(port):
            time.sleep(ACCEPT_SETTLE)
            return True
        time.sleep(0.05)
    return False


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--frames', required=True, help='frames, one a line in hexadecimal')
    parser.add_argument('--port', type=int, default=8100, help='TCP port on 127.0.0.1 (default 8100)')
    parser.add_argument('--delay', type=float, default=0.05, help='seconds between frames (default 0.05)')
    parser.add_argument('--wait-client', action='store_true',
                        help='start sending once a client is connected')
    parser.add_argument('--client-timeout', type=float, default=30,
                        help='with --wait-client: seconds to wait for a client before giving up (default 30)')
    parser.add_argument('--start-delay', type=float, default=2.0,
                        help='without --wait-client: seconds before the first frame (default 2)')
    parser.add_argument('--grace', type=float, default=1.0,
                        help='seconds to keep serving after the last frame (default 1)')
    args = parser.parse_args()
    if not 1 <= args.port <= 65535:
        parser.error('--port takes 1 to 65535')

    frames = read_hex_frames(args.frames)
    top = gr.top_block('grsat_kiss_server')
    source = frame_source(frames, args.delay)
    sink = kiss_server_sink(ADDRESS, str(args.port))
    top.msg_connect((source, 'out'), (sink, 'in'))
    top.start()
    print(f'listening on {ADDRESS}:{args.port}', flush=True)

    if args.wait_client:
        if not wait_for_client(args.port, args.client_timeout):
            top.stop()
            top.wait()
            sys.exit(f'grsat_kiss_server: no client within {args.client_timeout:g} s')
    else:
        time.sleep(args.start_delay)
    source.go()
    source.finished.wait()
    time.sleep(args.grace)
    top.stop()
    top.wait()
    print(f'sent {len(frames)} frames', flush=True)


if __name__ == '__main__':
    main()
