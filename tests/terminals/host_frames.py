# The frames the Python terminal hosts (pyte_host.py, vte_host.py) speak on
# their standard input and output, as xterm_host.js does: one type byte, a
# 4-byte big-endian length, the payload.
#   in  'F' bytes   the door's output; answered by 'A' with what the terminal
#                   sent back once it has taken them
#   in  'G'         answered by 'G' with the screen
import struct
import sys


def read_exactly(stream, size):
    data = b""
    while len(data) < size:
        chunk = stream.read(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def send(stream, kind, payload):
    stream.write(kind + struct.pack(">I", len(payload)) + payload)
    stream.flush()


def serve(feed, screen):
    """Answers frames until the input ends: 'F' with feed(bytes), which
    returns the terminal's answers as bytes, 'G' with screen()."""
    source, sink = sys.stdin.buffer, sys.stdout.buffer
    while True:
        head = read_exactly(source, 5)
        if head is None:
            return
        kind = head[:1]
        payload = read_exactly(source, struct.unpack(">I", head[1:])[0])
        if payload is None:
            return
        if kind == b"F":
            send(sink, b"A", feed(payload))
        else:
            send(sink, b"G", screen())
