// The real terminals: xterm.js in a Node.js child, pyte and VTE in Python
// children, each speaking length-framed messages on its standard input and
// output (tests/terminals/xterm_host.js, pyte_host.py, vte_host.py),
// tmux behind a pane that relays two FIFOs, and libvterm.
#include "support/real_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "doorkit/base/cp437.h"
#include "doorkit/base/write_all.h"
#include "support/temp_folder.h"

namespace vendaric {

namespace {

std::string Utf8Of(char32_t code) {
  std::string out;
  AppendUtf8(out, code);
  return out;
}

// Looks through the folders of PATH as a shell would, without running the program. When PATH is
// not set at all, /usr/bin and /bin stand in for it.
bool Executable(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string TerminalsFolder() { return std::string(VENDARIC_SOURCE_DIR) + "/tests/terminals"; }

void WriteAllTo(int fd, std::string_view bytes) {
  // WriteAll gives back an error number, 0 when everything was written. The failure becomes an
  // exception here, so callers need not check each write.
  if (const int error = WriteAll(fd, bytes)) {
    throw std::runtime_error(std::string("terminal write: ") + std::strerror(error));
  }
}

/// Reads exactly `size` bytes, or throws after the limit.
std::string ReadExactly(int fd, std::size_t size, std::chrono::milliseconds limit) {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (out.size() < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The limit covers the whole read, not each piece: a terminal that sends a few bytes now and
    // then still runs out of time.
    if (left.count() <= 0) throw std::runtime_error("the terminal did not answer in time");
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[8192];
    // Never asks for more than is still missing. No buffer outlives the call, so any byte read
    // beyond `size` would be lost to the next frame or answer.
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, size - out.size()));
    if (n < 0 && errno == EINTR) continue;
    // End of file means that the other side has closed, which for a hosted terminal happens when
    // its process ends.
    if (n <= 0) throw std::runtime_error("the terminal has gone");
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

/// Cursor questions (ESC [ 6 n) in a stream cut into chunks: counted once each,
/// also when one is cut between two chunks.
class QuestionCounter {
 public:
  std::size_t Count(std::string_view bytes) {
    std::string text = tail_ + std::string(bytes);
    std::size_t n = 0;
    for (auto at = text.find("\x1b[6n"); at != std::string::npos; at = text.find("\x1b[6n", at + 1)) ++n;
    // Three bytes are one fewer than a whole question, so the tail can begin a question but never
    // hold one already counted. With ESC [ at the end of one chunk and 6n at the start of the
    // next, the first call counts 0 and the second 1.
    const std::size_t keep = std::min<std::size_t>(3, text.size());
    tail_ = text.substr(text.size() - keep);
    if (tail_.find("\x1b[6n") != std::string::npos) tail_.clear();
    return n;
  }

 private:
  std::string tail_;
};

// ---- a host process: xterm.js, pyte -----------------------------------------

/// A terminal emulator in a child process of its own (tests/terminals/), run
/// in that folder as `program args...`, speaking length-framed messages on its
/// standard input and output: 'F' bytes answered by 'A' with its answers, 'G'
/// answered by 'G' with its screen (see xterm_host.js).
class HostedTerminal : public RealTerminal {
 public:
  HostedTerminal(int rows, int cols, std::vector<std::string> command, std::string name)
      : rows_(rows), cols_(cols), name_(std::move(name)) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      // Once copied to 0 and 1 the pipe ends are no longer needed. A child that kept to_child[1]
      // would hold its own input open and never see it end when the parent closes its side.
      for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
      // The commands name their host scripts without a path, so they are found only from this
      // folder.
      if (chdir(TerminalsFolder().c_str()) != 0) _exit(127);
      std::vector<char*> argv;
      for (std::string& word : command) argv.push_back(word.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(to_child[0]);
    // If the parent kept this writing end, a read from a child that has died would never meet end
    // of file and would wait out its full limit.
    close(from_child[1]);
    to_ = to_child[1];
    from_ = from_child[0];
  }
  ~HostedTerminal() override {
    // Closing the pipes ends the host's input, and SIGTERM stops a host that does not leave by
    // itself. waitpid then collects it, so no zombie remains.
    close(to_);
    close(from_);
    int status = 0;
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
  }

  std::string Feed(std::string_view bytes) override {
    // Each frame sent gets exactly one reply, and the reply is read before the next frame goes
    // out. The returned answers belong to these bytes, and a Grid() called afterwards asks a host
    // that has replied to them.
    Frame('F', bytes);
    return Reply('A');
  }

  TerminalGrid Grid() override {
    Frame('G', "");
    // The reply is text: a line starting with "cursor " holds the position, every other line holds
    // cells parted by blanks. A cell is glyph code, foreground, background and flags, so 65,7,0,b
    // is a bold A in colour 7 on 0.
    std::stringstream text(Reply('G'));
    TerminalGrid grid;
    grid.rows = rows_;
    grid.cols = cols_;
    for (std::string line; std::getline(text, line);) {
      if (line.rfind("cursor ", 0) == 0) {
        std::sscanf(line.c_str(), "cursor %d,%d", &grid.cursor_row, &grid.cursor_col);
        continue;
      }
      std::stringstream cells(line);
      for (std::string cell; cells >> cell;) {
        TerminalCell c;
        unsigned long code = 0;
        // Seven flag characters at most are read, which leaves room for the closing zero. A cell
        // without flags leaves the buffer empty, and the three attributes come out false.
        char flags[8] = {0};
        std::sscanf(cell.c_str(), "%lu,%d,%d,%7s", &code, &c.fg, &c.bg, flags);
        c.glyph = static_cast<char32_t>(code);
        const std::string f(flags);
        c.bold = f.find('b') != std::string::npos;
        c.blink = f.find('k') != std::string::npos;
        c.reverse = f.find('r') != std::string::npos;
        grid.cells.push_back(c);
      }
    }
    // Cells are stored in one run, row after row, and the host's line breaks are not kept. A short
    // or long reply would shift the rows after it, so the total must be exactly rows times
    // columns.
    if (grid.cells.size() != static_cast<std::size_t>(rows_ * cols_)) {
      throw std::runtime_error(name_ + " gave a screen of the wrong size");
    }
    return grid;
  }

  const char* Name() const override { return name_.c_str(); }

 private:
  void Frame(char type, std::string_view payload) {
    std::string head(5, '\0');
    head[0] = type;
    const auto n = static_cast<std::uint32_t>(payload.size());
    // The length follows the type as four bytes, highest first: a payload of 300 bytes gives 0, 0,
    // 1, 44. Reply() reads its head in the same form.
    for (int i = 0; i < 4; ++i) head[1 + i] = static_cast<char>((n >> (8 * (3 - i))) & 0xFF);
    WriteAllTo(to_, head);
    WriteAllTo(to_, payload);
  }
  std::string Reply(char type) {
    const std::string head = ReadExactly(from_, 5, std::chrono::milliseconds(10000));
    // A reply of another type means that the two sides no longer agree on whose turn it is, and
    // nothing read after it could be trusted to match its question.
    if (head[0] != type) throw std::runtime_error(name_ + " answered out of turn");
    std::uint32_t n = 0;
    // Without the cast to unsigned char, a length byte of 0x80 or more would be negative where
    // char is signed, and would set the higher bits as well.
    for (int i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(head[1 + i]);
    return ReadExactly(from_, n, std::chrono::milliseconds(10000));
  }

  int rows_, cols_;
  std::string name_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

/// The Python that runs `statement`: the one on PATH, else the system's own
/// (where Debian's Python modules go when PATH leads to another Python).
/// "" when neither does.
std::string PythonThatRuns(const std::string& statement) {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    // The statement stands between single quotes in the shell command, so it must not contain one
    // itself. The VTE statement uses double quotes for that reason.
    const std::string check = std::string(python) + " -c '" + statement + "' >/dev/null 2>&1";
    if (std::system(check.c_str()) == 0) return python;
  }
  return "";
}

/// The Python that has the pyte module, "" when none has.
std::string PythonWithPyte() {
  // Each check starts a Python, so the result is kept for the life of the process. A module
  // installed meanwhile is noticed only by the next run.
  static const std::string found = PythonThatRuns("import pyte");
  return found;
}

/// The Python that has GObject's bindings with VTE's (python3-gi, gir1.2-vte-2.91).
std::string PythonWithVte() {
  static const std::string found =
      PythonThatRuns("import gi; gi.require_version(\"Vte\", \"2.91\"); from gi.repository import Vte");
  return found;
}

/// VTE in its host: every cell's glyph and colours, none of its attributes.
class VteTerminal : public HostedTerminal {
 public:
  using HostedTerminal::HostedTerminal;
  // Clears the attributes that this host does not report, so a grid passed through here can be
  // compared with the host's own without differing in bold, blink or reverse.
  TerminalGrid AsItTells(TerminalGrid grid) const override {
    for (TerminalCell& cell : grid.cells) cell.bold = cell.blink = cell.reverse = false;
    return grid;
  }
};

// ---- tmux -------------------------------------------------------------------

/// Reads SGR codes of capture-pane -e into the pen.
void ApplySgr(const std::string& parameters, TerminalCell& pen) {
  std::vector<int> codes;
  std::stringstream in(parameters);
  for (std::string part; std::getline(in, part, ';');) codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
  // ESC [ m without parameters means the same as code 0, a full reset.
  if (codes.empty()) codes.push_back(0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      pen = TerminalCell{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 5) {
      pen.blink = true;
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.fg = code - 30;
    } else if (code == 39) {
      // The default colours are written as the plain numbers 7 and 0, so a default cell equals one
      // whose colours were set to 37 and 40.
      pen.fg = 7;
    } else if (code >= 40 && code <= 47) {
      pen.bg = code - 40;
    } else if (code == 49) {
      pen.bg = 0;
    } else if (code >= 90 && code <= 97) {
      // The bright colours follow the eight plain ones: 91 becomes 9, and 97 becomes 15.
      pen.fg = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      pen.bg = code - 100 + 8;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? pen.fg : pen.bg) = codes[i + 2];
      // An indexed colour takes three codes, as in 38;5;208. The two extra ones are skipped here,
      // or the 5 would next be read as blink.
      i += 2;
    }
  }
}

// The pane runs no shell prompt, only a relay between two FIFOs. Feed writes to one and reads
// tmux's answers from the other, while Grid asks the tmux server itself for the screen and the
// cursor.
class Tmux : public RealTerminal {
 public:
  Tmux(int rows, int cols) : rows_(rows), cols_(cols) {
    socket_ = folder_.Path() + "/tmux.sock";
    const std::string out = folder_.Path() + "/screen", in = folder_.Path() + "/answers";
    if (mkfifo(out.c_str(), 0600) != 0 || mkfifo(in.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    // The pane relays the door's bytes to tmux's screen, untouched (a raw
    // pty), and tmux's answers back.
    const std::string relay = "stty raw -echo; cat '" + out + "' & exec cat > '" + in + "'";
    // The session has to start before the FIFOs are opened, since each open below blocks until the
    // relay's cat has opened the other end. The first cat runs in the background, so both ends get
    // opened whichever comes first.
    Run({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows), relay});
    in_ = open(in.c_str(), O_RDONLY);
    out_ = open(out.c_str(), O_WRONLY);
    if (in_ < 0 || out_ < 0) throw std::runtime_error("tmux's relay did not start");
    // The relay's stty must have run before the first byte goes to the pane.
    Feed("");
  }
  ~Tmux() override {
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    // The server listens on this terminal's own socket, so other tmux sessions on the machine are
    // not touched.
    Run({"kill-server"});
  }

  // The bytes and then a cursor question of the relay's own: tmux takes its
  // input in order, so once its answer is in, the screen shows every byte.
  std::string Feed(std::string_view bytes) override {
    // One more than the door's own questions, for the one that Feed appends. Without counting the
    // door's, the loop would stop at the first answer and leave the rest in the FIFO for the next
    // call.
    const std::size_t questions = counter_.Count(bytes) + 1;
    WriteAllTo(out_, std::string(bytes) + "\x1b[6n");
    std::string answers;
    std::size_t got = 0;
    while (got < questions) {
      // Read byte by byte, because the length of an answer is not known beforehand: ESC [ 1 ; 3 R
      // is one byte shorter than ESC [ 1 ; 10 R. Each cursor answer ends with R.
      answers += ReadExactly(in_, 1, std::chrono::milliseconds(10000));
      if (answers.back() == 'R') ++got;
    }
    // The relay's own question came last, and so did its answer. It is cut off, and the caller
    // gets only what the door asked for: after one question by the door, one of two answers is
    // left.
    answers.erase(answers.rfind("\x1b["));
    return answers;
  }

  TerminalGrid Grid() override {
    TerminalGrid grid;
    grid.rows = rows_;
    grid.cols = cols_;
    grid.cells.assign(static_cast<std::size_t>(rows_ * cols_), TerminalCell{});
    // -e keeps the colours as SGR codes, and -N keeps the blanks at the ends of rows, which may
    // carry a background colour.
    const std::string capture = Run({"capture-pane", "-p", "-e", "-N", "-t", "0"});
    int r = 1, c = 1;
    // The pen lives outside the loop and is not reset at a line end, so colours set on one row
    // hold on the next until another code changes them.
    TerminalCell pen;
    for (std::size_t i = 0; i < capture.size();) {
      const auto byte = static_cast<unsigned char>(capture[i]);
      if (byte == '\n') {
        ++r;
        c = 1;
        ++i;
        continue;
      }
      if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7E)) ++end;
        // Only sequences ending in m change the pen. Any other is stepped over without leaving a
        // cell, since its bytes are not text.
        if (end < capture.size() && capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), pen);
        i = end + 1;
        continue;
      }
      // One UTF-8 character.
      int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      char32_t code = length == 1 ? byte : byte & (0x7F >> (length + 1));
      for (int k = 1; k < length && i + k < capture.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(capture[i + k]) & 0x3F);
      }
      i += static_cast<std::size_t>(length);
      // Text beyond the grid is dropped, so an extra row or column cannot write outside `cells`.
      // Cells that the capture does not reach keep their default.
      if (r <= rows_ && c <= cols_) {
        TerminalCell cell = pen;
        cell.glyph = code;
        grid.cells[(r - 1) * cols_ + (c - 1)] = cell;
      }
      ++c;
    }
    const std::string cursor = Run({"display-message", "-p", "-t", "0", "#{cursor_y} #{cursor_x}"});
    std::sscanf(cursor.c_str(), "%d %d", &grid.cursor_row, &grid.cursor_col);
    // tmux counts the cursor from 0, the grid from 1: "0 0" becomes row 1, column 1.
    ++grid.cursor_row;
    ++grid.cursor_col;
    return grid;
  }

  const char* Name() const override { return "tmux"; }

 private:
  /// Runs tmux on this terminal's own server; returns its standard output.
  std::string Run(const std::vector<std::string>& args) {
    // An empty configuration and a socket of its own keep the user's tmux settings and sessions
    // out of the test. The UTF-8 locale lets tmux print glyphs beyond ASCII as they are.
    std::string command = "LC_ALL=C.UTF-8 tmux -f /dev/null -S '" + socket_ + "'";
    for (const std::string& a : args) {
      std::string quoted;
      // A single quote cannot stand inside single quotes in the shell, so each one closes the
      // quoted part, adds an escaped quote and opens a new part. The relay command needs this, as
      // it quotes its FIFO paths.
      for (char ch : a) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
      command += " '" + quoted + "'";
    }
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen tmux");
    std::string out;
    char buffer[8192];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
  }

  int rows_, cols_;
  TempFolder folder_;
  std::string socket_;
  int in_ = -1, out_ = -1;
  QuestionCounter counter_;
};

// ---- libvterm ---------------------------------------------------------------

class Libvterm : public RealTerminal {
 public:
  Libvterm(int rows, int cols, VtermScreen::Wire wire) : screen_(rows, cols, wire) {}
  // The emulator runs in this process, so there is nothing to wait for: whatever it answers to
  // these bytes can be taken as soon as they are fed.
  std::string Feed(std::string_view bytes) override {
    screen_.Feed(bytes);
    return screen_.TakeAnswers();
  }
  TerminalGrid Grid() override { return GridOf(screen_); }
  const char* Name() const override { return "libvterm"; }

 private:
  VtermScreen screen_;
};

}  // namespace

// Rows and columns count from 1. Blanks at the end are dropped, so an empty row gives an empty
// string.
std::string TerminalGrid::RowText(int r) const {
  std::string text;
  for (int c = 1; c <= cols; ++c) text += Utf8Of(At(r, c).glyph);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TerminalGrid GridOf(const VtermScreen& screen) {
  TerminalGrid grid;
  grid.rows = screen.Rows();
  grid.cols = 80;
  // Cells are added row by row from the left, the order in which the other terminals' grids are
  // filled too, so the same index means the same place in each.
  for (int r = 1; r <= grid.rows; ++r) {
    for (int c = 1; c <= grid.cols; ++c) {
      TerminalCell cell;
      cell.glyph = screen.CodePointAt(r, c);
      cell.fg = screen.ForegroundAt(r, c);
      cell.bg = screen.BackgroundAt(r, c);
      cell.bold = screen.BoldAt(r, c);
      cell.blink = screen.BlinkAt(r, c);
      cell.reverse = screen.ReverseAt(r, c);
      grid.cells.push_back(cell);
    }
  }
  grid.cursor_row = screen.CursorRow();
  grid.cursor_col = screen.CursorCol();
  return grid;
}

// Gives an empty string when the screens agree. Different sizes are told at once, before any cell
// is compared, because a position in one grid might not exist in the other.
std::string GridDifference(const TerminalGrid& expected, const TerminalGrid& seen) {
  if (expected.rows != seen.rows || expected.cols != seen.cols) return "screens of different sizes";
  std::string out;
  int named = 0;
  std::vector<int> rows;
  for (int r = 1; r <= expected.rows; ++r) {
    for (int c = 1; c <= expected.cols; ++c) {
      const TerminalCell& a = expected.At(r, c);
      const TerminalCell& b = seen.At(r, c);
      // A space on background 0 without reverse shows nothing, so two such cells agree whatever
      // their foreground, bold or blink.
      const bool blank_a = a.glyph == ' ' && a.bg == 0 && !a.reverse;
      const bool blank_b = b.glyph == ' ' && b.bg == 0 && !b.reverse;
      bool same = blank_a && blank_b;
      if (!same) {
        // Glyph, background and reverse must agree in every cell that shows something. Foreground,
        // bold and blink count only under a visible glyph: spaces on background 4 agree with
        // foregrounds 7 and 2, two letters would not.
        same = a.glyph == b.glyph && a.bg == b.bg && a.reverse == b.reverse &&
               (a.glyph == ' ' || (a.fg == b.fg && a.bold == b.bold && a.blink == b.blink));
      }
      if (same) continue;
      // Only the first four cells are spelled out, so a wholly different screen stays readable.
      // The loop still goes on, to gather the rows printed at the end.
      if (named++ < 4) {
        char text[160];
        std::snprintf(text, sizeof text, "row %d col %d: %s fg %d bg %d%s%s  against  %s fg %d bg %d%s%s\n", r,
                      c, Utf8Of(a.glyph).c_str(), a.fg, a.bg, a.bold ? " bold" : "", a.blink ? " blink" : "",
                      Utf8Of(b.glyph).c_str(), b.fg, b.bg, b.bold ? " bold" : "", b.blink ? " blink" : "");
        out += text;
      }
      // Rows are visited in rising order, so comparing with the last one is enough to list each
      // row once.
      if (rows.empty() || rows.back() != r) rows.push_back(r);
    }
  }
  // The cursor is compared on its own, so screens with equal cells still differ when it stands
  // elsewhere.
  if (expected.cursor_row != seen.cursor_row || expected.cursor_col != seen.cursor_col) {
    out += "cursor " + std::to_string(expected.cursor_row) + "," + std::to_string(expected.cursor_col) +
           " against " + std::to_string(seen.cursor_row) + "," + std::to_string(seen.cursor_col) + "\n";
  }
  // Up to three differing rows are shown whole, the expected text above the seen one.
  for (std::size_t i = 0; i < rows.size() && i < 3; ++i) {
    out += "  " + expected.RowText(rows[i]) + "\n  " + seen.RowText(rows[i]) + "\n";
  }
  return out;
}

// Like the other Missing functions, gives an empty string when the terminal can be started, else a
// message that names what to install.
std::string XtermJsMissing() {
  if (!Executable("node")) return "Node.js (node) is not installed: sh scripts/install-deps.sh";
  if (access((TerminalsFolder() + "/node_modules/@xterm/headless/package.json").c_str(), R_OK) != 0) {
    return "@xterm/headless is not installed in tests/terminals: sh scripts/install-test-terminals.sh";
  }
  return "";
}

std::string PyteMissing() {
  // The module is looked for first, since the system's Python may have it even when PATH leads to
  // none. Only after that does the message tell a missing Python from a missing module.
  if (!PythonWithPyte().empty()) return "";
  if (!Executable("python3")) return "Python (python3) is not installed: sh scripts/install-deps.sh";
  return "the pyte module (python3-pyte) is not installed: sh scripts/install-deps.sh";
}

std::string VteMissing() {
  // Xvfb is looked for before any Python is started, so when both are missing the message names
  // only Xvfb.
  if (!Executable("Xvfb")) return "Xvfb (xvfb) is not installed: sh scripts/install-deps.sh";
  if (!PythonWithVte().empty()) return "";
  return "VTE for Python (python3-gi, gir1.2-vte-2.91) is not installed: sh scripts/install-deps.sh";
}

std::string TmuxMissing() {
  return Executable("tmux") ? "" : "tmux is not installed: sh scripts/install-deps.sh";
}

// The mode goes to the host as its last argument and also into the name, so a failure tells which
// of the two xterm.js set-ups it came from.
std::unique_ptr<RealTerminal> StartXtermJs(int rows, int cols, bool eight_bit) {
  return std::make_unique<HostedTerminal>(
      rows, cols,
      std::vector<std::string>{"node", "xterm_host.js", std::to_string(rows), std::to_string(cols),
                               eight_bit ? "8bit" : "utf8"},
      eight_bit ? "xterm.js (8-bit)" : "xterm.js");
}

std::unique_ptr<RealTerminal> StartPyte(int rows, int cols) {
  const std::string python = PythonWithPyte();
  // Without the module this throws the text that PyteMissing returns. A test that would rather
  // skip has to ask PyteMissing first.
  if (python.empty()) throw std::runtime_error(PyteMissing());
  return std::make_unique<HostedTerminal>(
      rows, cols, std::vector<std::string>{python, "pyte_host.py", std::to_string(rows), std::to_string(cols)},
      "pyte");
}

std::unique_ptr<RealTerminal> StartVte(int rows, int cols, const std::string& encoding) {
  const std::string python = PythonWithVte();
  if (python.empty()) throw std::runtime_error(VteMissing());
  // The encoding is handed to the host as given and becomes part of the name, so runs in different
  // encodings can be told apart in messages.
  return std::make_unique<VteTerminal>(
      rows, cols,
      std::vector<std::string>{python, "vte_host.py", std::to_string(rows), std::to_string(cols), encoding},
      "VTE " + encoding);
}

std::unique_ptr<RealTerminal> StartTmux(int rows, int cols) { return std::make_unique<Tmux>(rows, cols); }

std::unique_ptr<RealTerminal> StartLibvterm(int rows, int cols, VtermScreen::Wire wire) {
  return std::make_unique<Libvterm>(rows, cols, wire);
}

}  // namespace vendaric
