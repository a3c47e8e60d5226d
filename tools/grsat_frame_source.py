# A GNU Radio message source that hands gr-satellites chosen telemetry frames
# as PDUs, the way its deframers hand over what they decoded from the air, so
# that gr-satellites' own KISS sinks write or serve exactly those frames.

import threading
import time

import pmt
from gnuradio import gr


def read_hex_frames(path):
    """The frames of a file of one frame a line as hexadecimal text."""
    frames = []
    with open(path, encoding='ascii') as text:
        for number, line in enumerate(text, 1):
            line = line.strip()
            if not line:
                continue
            try:
                frames.append(bytes.fromhex(line))
            except ValueError:
                raise SystemExit(f'{path}:{number}: not hexadecimal text')
    return frames


class frame_source(gr.basic_block):
    """Publishes each frame on its 'out' port, delay seconds apart, from a
    thread of its own once the flowgraph runs and go() is called; sets
    finished once the last frame is out."""

    def __init__(self, frames, delay=0.0):
        gr.basic_block.__init__(self, name='frame_source', in_sig=None, out_sig=None)
        self.message_port_register_out(pmt.intern('out'))
        self.frames = frames
        self.delay = delay
        self.finished = threading.Event()
        self._go = threading.Event()
        self._thread = threading.Thread(target=self._publish, daemon=True)
        self._thread.start()

    def go(self):
        self._go.set()

    def _publish(self):
        self._go.wait()
        for number, frame in enumerate(self.frames):
            if number and self.delay:
                time.sleep(self.delay)
            vector = pmt.init_u8vector(len(frame), list(frame))
            self.message_port_pub(pmt.intern('out'), pmt.cons(pmt.PMT_NIL, vector))
        self.finished.set()
