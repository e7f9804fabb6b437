# VTE (the terminal widget of GNOME Terminal, Tilix, Terminator and others)
# as a terminal for the end-to-end tests, speaking the same frames as
# xterm_host.js: the door's bytes in, the terminal's own answers and its
# screen out.
#
#   python3 vte_host.py ROWS COLS ENCODING
#
# ENCODING is what Vte.Terminal.set_encoding takes: UTF-8, ISO-8859-1 or
# IBM437 (a real code page 437 terminal: every byte one glyph of the PC's
# set). VTE answers the cursor question (ESC [ 6 n) itself; its "commit"
# signal carries what it sends back, which the host collects. The widget
# needs an X display: the host starts an Xvfb of its own on a free display
# (-displayfd) and stops it when it ends, also when it is killed.
#
# VTE works on the GLib main loop: fed bytes are read a little later, in
# order. So a frame's bytes are followed by two questions of the host's own,
# a cursor question and a status question (ESC [ 5 n, answered ESC [ 0 n;
# the door never asks it), and the frame is answered once the status has
# come: by then VTE has taken every byte before it. The cursor answer just
# before it is the host's and is taken out; it says which row of VTE's
# buffer is the screen's first (VTE numbers its rows from the start of the
# buffer, not of the screen). Only where the bytes end inside an escape
# sequence or a UTF-8 letter are the questions held back (they would cut
# them), and the host waits a moment instead; the next frame's questions
# cover those bytes.
#
# Frames (host_frames.py):
#   in  'F' bytes   the door's output; answered by 'A' with what the terminal
#                   sent back once it has taken them
#   in  'G'         answered by 'G': one line per row, each cell as
#                   "code,fg,bg,flags", then "cursor ROW,COL". VTE tells a
#                   cell's glyph and its colours as set (fg 7 and bg 0 for
#                   the defaults), not whether it is bold, blinking or
#                   reversed: flags is always "-".
import ctypes
import os
import re
import signal
import subprocess
import sys
import time
import warnings

import host_frames

# The colours VTE is given, each told apart by its red value alone, so a
# cell's colour reads back as its index; the defaults have none.
PALETTE = [(16 * i + 1, 0, 0) for i in range(16)]
DEFAULT_FG = (0, 200, 0)
DEFAULT_BG = (0, 0, 200)
QUESTIONS = b"\x1b[6n\x1b[5n"
OWN_ANSWERS = re.compile("\x1b\\[(\\d+);(\\d+)R\x1b\\[0n")


def start_xvfb():
    """An X server of the host's own; returns it and its display name."""
    read_end, write_end = os.pipe()

    def end_with_the_host():
        # PR_SET_PDEATHSIG: the server goes when the host does, however it ends.
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGTERM)

    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
        pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, preexec_fn=end_with_the_host)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("vte_host.py: Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


class Tail:
    """Whether a stream of bytes, fed in pieces, ends between characters and
    sequences: where a question of the host's own may go in."""

    def __init__(self, utf8):
        self.utf8 = utf8
        self.state = "text"
        self.continuation = 0

    def feed(self, data):
        for byte in data:
            if self.state == "esc":
                if byte == 0x5B:
                    self.state = "csi"
                elif 0x20 <= byte <= 0x2F:
                    self.state = "esc"  # an intermediate: the final byte follows
                else:
                    self.state = "text"
            elif self.state == "csi":
                if 0x40 <= byte <= 0x7E:
                    self.state = "text"
            elif byte == 0x1B:
                self.state = "esc"
                self.continuation = 0
            elif self.utf8 and self.continuation and 0x80 <= byte <= 0xBF:
                self.continuation -= 1
            elif self.utf8 and 0xC2 <= byte <= 0xF4:
                self.continuation = 1 if byte < 0xE0 else 2 if byte < 0xF0 else 3
            else:
                self.continuation = 0

    def clean(self):
        return self.state == "text" and self.continuation == 0


def main():
    rows, cols, encoding = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    server, display = start_xvfb()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    os.environ["DISPLAY"] = display
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    import gi
    gi.require_version("Gdk", "3.0")
    gi.require_version("Gtk", "3.0")
    gi.require_version("Vte", "2.91")
    from gi.repository import Gdk, GLib, Vte
    # set_encoding and reading a row's colours are deprecated, not gone:
    # VTE's warnings about them are no news here.
    GLib.log_set_handler("VTE", GLib.LogLevelFlags.LEVEL_WARNING, lambda *_: None)

    def rgba(rgb):
        return Gdk.RGBA(rgb[0] / 255, rgb[1] / 255, rgb[2] / 255, 1)

    term = Vte.Terminal()
    term.set_size(cols, rows)
    term.set_scrollback_lines(0)
    if not term.set_encoding(encoding):
        raise SystemExit("vte_host.py: VTE does not know the encoding " + encoding)
    term.set_colors(rgba(DEFAULT_FG), rgba(DEFAULT_BG), [rgba(c) for c in PALETTE])
    answers = []
    term.connect("commit", lambda _term, text, _size: answers.append(text))
    context = GLib.MainContext.default()
    tail = Tail(encoding.upper().replace("-", "") == "UTF8")

    def run_loop():
        while context.iteration(False):
            pass

    first_row = [0]  # the buffer's row that is the screen's first

    def settle():
        """Lets VTE take every byte fed; False when it did not in time."""
        if not tail.clean():
            deadline = time.monotonic() + 0.05
            while time.monotonic() < deadline:
                run_loop()
                time.sleep(0.002)
            return True
        term.feed(QUESTIONS)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            run_loop()
            text = "".join(answers)
            own = OWN_ANSWERS.search(text)
            if own:
                answers[:] = [text[:own.start()] + text[own.end():]]
                first_row[0] = term.get_cursor_position().row - (int(own.group(1)) - 1)
                return True
            time.sleep(0.001)
        return False

    def colour(pango):
        rgb = (pango.red >> 8, pango.green >> 8, pango.blue >> 8)
        if rgb == DEFAULT_FG:
            return 7
        if rgb == DEFAULT_BG:
            return 0
        for index, value in enumerate(PALETTE):
            if value == rgb:
                return index
        return -1  # a colour the door has no number for

    def grid():
        lines = []
        for screen_row in range(rows):
            row = first_row[0] + screen_row
            cells = ["32,7,0,-"] * cols
            text, attributes = term.get_text_range(row, 0, row, cols, None, None)
            offset = 0
            for char in text:
                size = len(char.encode("utf-8"))
                if char != "\n" and offset < len(attributes):
                    a = attributes[offset]
                    if 0 <= a.column < cols and a.row == row:
                        cells[a.column] = "%d,%d,%d,-" % (ord(char), colour(a.fore), colour(a.back))
                offset += size
            lines.append(" ".join(cells))
        position = term.get_cursor_position()
        # After a glyph in the last column VTE keeps the cursor one past it.
        lines.append("cursor %d,%d" % (position.row - first_row[0] + 1, min(position.column, cols - 1) + 1))
        return "\n".join(lines).encode("latin-1")

    def feed(payload):
        term.feed(payload)
        tail.feed(payload)
        if not settle():
            raise SystemExit("vte_host.py: VTE did not take the bytes in time")
        text = "".join(answers)
        answers.clear()
        return text.encode("utf-8")

    def screen():
        settle()
        return grid()

    try:
        host_frames.serve(feed, screen)
    finally:
        server.terminate()
        server.wait()
        sys.stdout.flush()
        # At once: tearing the widget down at the interpreter's exit only
        # makes GLib complain on standard error.
        os._exit(0)


if __name__ == "__main__":
    main()
