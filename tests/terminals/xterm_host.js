// xterm.js (the emulator of most web BBS terminals) as a terminal for the
// end-to-end tests: the door's bytes in, the terminal's own answers and its
// screen out.
//
//   node xterm_host.js ROWS COLS utf8|8bit
//
// utf8: the bytes are UTF-8, as a web terminal decodes them. 8bit: each byte
// is one character, as an 8-bit terminal takes them: 0x80-0x9F are C1
// controls, 0xA0-0xFF ISO 8859-1 glyphs.
//
// Frames both ways: one type byte, a 4-byte big-endian length, the payload.
//   in  'F' bytes   the door's output; answered by 'A' with what the terminal
//                   sent back (its cursor reports) once it has taken them
//   in  'G'         answered by 'G': one line per row, each cell as
//                   "code,fg,bg,flags" (fg 7 and bg 0 for the defaults; flags
//                   b bold, k blink, r reverse, - none), then "cursor ROW,COL"
'use strict';
const { Terminal } = require('@xterm/headless');

const [rows, cols, mode] = [Number(process.argv[2]), Number(process.argv[3]), process.argv[4]];
const term = new Terminal({ rows, cols, allowProposedApi: true, scrollback: 0 });
let answers = '';
term.onData((data) => { answers += data; });

function send(type, payload) {
  const head = Buffer.alloc(5);
  head.write(type, 0, 'latin1');
  head.writeUInt32BE(payload.length, 1);
  process.stdout.write(Buffer.concat([head, payload]));
}

function grid() {
  const buffer = term.buffer.active;
  const lines = [];
  const cell = buffer.getNullCell();
  for (let y = 0; y < rows; y++) {
    const line = buffer.getLine(buffer.baseY + y);
    const cells = [];
    for (let x = 0; x < cols; x++) {
      line.getCell(x, cell);
      const chars = cell.getChars();
      const code = chars.length === 0 ? 32 : chars.codePointAt(0);
      const fg = cell.isFgDefault() ? 7 : cell.getFgColor();
      const bg = cell.isBgDefault() ? 0 : cell.getBgColor();
      const flags = (cell.isBold() ? 'b' : '') + (cell.isBlink() ? 'k' : '') + (cell.isInverse() ? 'r' : '');
      cells.push(`${code},${fg},${bg},${flags || '-'}`);
    }
    lines.push(cells.join(' '));
  }
  lines.push(`cursor ${buffer.cursorY + 1},${buffer.cursorX + 1}`);
  return Buffer.from(lines.join('\n'), 'latin1');
}

let input = Buffer.alloc(0);
let busy = Promise.resolve();
process.stdin.on('data', (chunk) => {
  input = Buffer.concat([input, chunk]);
  while (input.length >= 5) {
    const length = input.readUInt32BE(1);
    if (input.length < 5 + length) break;
    const type = String.fromCharCode(input[0]);
    const payload = input.subarray(5, 5 + length);
    input = input.subarray(5 + length);
    busy = busy.then(() => new Promise((resolve) => {
      if (type === 'F') {
        const data = mode === '8bit' ? payload.toString('latin1') : new Uint8Array(payload);
        term.write(data, () => {
          send('A', Buffer.from(answers, 'latin1'));
          answers = '';
          resolve();
        });
      } else {
        send('G', grid());
        resolve();
      }
    }));
  }
});
process.stdin.on('end', () => busy.then(() => process.exit(0)));
