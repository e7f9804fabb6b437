# pyte (a terminal emulator in Python) as a terminal for the end-to-end
# tests, speaking the same frames as xterm_host.js: the door's bytes in, the
# terminal's own answers and its screen out.
#
#   python3 pyte_host.py ROWS COLS
#
# The bytes are UTF-8 (pyte's ByteStream). pyte answers the cursor question
# (ESC [ 6 n) itself through Screen.write_process_input; the host collects
# what it writes there and sends it back.
#
# Frames (host_frames.py):
#   in  'F' bytes   the door's output; answered by 'A' with what the terminal
#                   sent back once it has taken them
#   in  'G'         answered by 'G': one line per row, each cell as
#                   "code,fg,bg,flags" (fg 7 and bg 0 for the defaults; flags
#                   b bold, r reverse, - none; pyte keeps no blink), then
#                   "cursor ROW,COL"
import sys

import host_frames
import pyte
from pyte import graphics

# pyte names the eight colours of SGR 30-37 / 40-47 ("brown" for yellow);
# the bright forms (90-97) come as the same name with bold set.
COLOURS = {"black": 0, "red": 1, "green": 2, "brown": 3, "blue": 4,
           "magenta": 5, "cyan": 6, "white": 7}


def colour_index(name, default):
    if name == "default":
        return default
    if name in COLOURS:
        return COLOURS[name]
    # SGR 38;5;n / 48;5;n: pyte keeps the colour as "rrggbb" from its table.
    for index, value in enumerate(graphics.FG_BG_256):
        if value == name:
            return index
    return default


class Screen(pyte.Screen):
    def __init__(self, cols, rows):
        super().__init__(cols, rows)
        self.answers = []

    def write_process_input(self, data):
        self.answers.append(data)


def grid(screen, rows, cols):
    lines = []
    for y in range(rows):
        line = screen.buffer[y]
        cells = []
        for x in range(cols):
            char = line[x]
            code = ord(char.data[0]) if char.data else 32
            fg = colour_index(char.fg, 7)
            bg = colour_index(char.bg, 0)
            flags = ("b" if char.bold else "") + ("r" if char.reverse else "")
            cells.append("%d,%d,%d,%s" % (code, fg, bg, flags or "-"))
        lines.append(" ".join(cells))
    # After a glyph in the last column pyte keeps the cursor one past it.
    lines.append("cursor %d,%d" % (screen.cursor.y + 1, min(screen.cursor.x, cols - 1) + 1))
    return "\n".join(lines).encode("latin-1")


def main():
    rows, cols = int(sys.argv[1]), int(sys.argv[2])
    screen = Screen(cols, rows)
    stream = pyte.ByteStream(screen)

    def feed(payload):
        stream.feed(payload)
        answers = "".join(screen.answers)
        screen.answers = []
        return answers.encode("utf-8")

    host_frames.serve(feed, lambda: grid(screen, rows, cols))


if __name__ == "__main__":
    main()
