// The door's wire cost: scripted calls on the real kit over an in-memory line
// count the bytes and write calls of each screen, and the real door in a
// pseudo-terminal shows how much memory a node cannot share with the others.
// The last line is one machine-readable summary. With --door it prints only
// the figures of its build's door (file size, memory, CPU per call, bytes of a
// whole call), one "figure<TAB>value" a line, which `make bench` sets side by
// side for the test build and the package build.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orders_bench.h"
#include "sealing_bench.h"
#include "support/kit_session.h"
#include "support/pty_session.h"
#include "support/scripted_session.h"

namespace vendaric {
namespace {

struct Measure {
  const char* what;
  std::size_t bytes = 0;
  long writes = 0;
};

// One scripted call; returns the paints before each key and the largest
// number of write calls any wait made.
struct Scripted {
  std::vector<std::string> paints;
  std::vector<long> writes;
  long max_writes_per_wait = 0;
};

Scripted RunScript(const std::vector<std::string>& keys, const std::string& config) {
  KitSession session({"-L", config});
  session.Keys(keys);
  session.Run();
  Scripted out;
  for (std::size_t k = 0; k <= keys.size(); ++k) {
    out.paints.push_back(session.PaintBefore(k));
    out.writes.push_back(session.WritesBefore(k));
    out.max_writes_per_wait = std::max(out.max_writes_per_wait, session.WritesBefore(k));
  }
  return out;
}

// The example shop's order form, answered and saved, in a copy of the shop.
std::vector<std::string> OrderKeys() {
  return {" ", "1", "y\r", "Pat Smith\r", "555-0142\r", "12 Alder Lane, Portland OR\r",
          "Two boxes of paper\r", "4111 1111 1111 1111\r", "12/27\r", "y\r", " ", "q", " "};
}

// One short call on the built door in a pseudo-terminal, on the shop of
// `config` in `folder`: the opening screen, the main menu, a department menu,
// then the caller hangs up. Returns the memory the running door cannot share
// with the other nodes, in KiB.
long ShortCallOnTheDoor(const std::string& config, const std::string& folder) {
  PtySession door({"-L", config}, folder);
  door.ReadUntilText("Sales Door");
  door.Send(" ");
  door.ReadUntilText("MINLEFT");
  door.Send("A");
  door.ReadUntilText("MINLEFT");
  long kib = door.UnsharedKib();
  door.HangUp();
  door.WaitExit();
  return kib;
}

long UnsharedMemoryOfRunningDoor() {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  return ShortCallOnTheDoor(config, folder.Path());
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// The CPU time, user and system, the door takes for one short call, from its
// start (loading, and binding every symbol at once in the package build) to
// its end, as the mean of `calls` calls, in milliseconds: the children's
// times, which count each door once it has been waited for.
double DoorCpuMillisPerCall(int calls) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &before);
  for (int i = 0; i < calls; ++i) ShortCallOnTheDoor(config, folder.Path());
  getrusage(RUSAGE_CHILDREN, &after);
  const double seconds = Seconds(after.ru_utime) - Seconds(before.ru_utime) +
                         Seconds(after.ru_stime) - Seconds(before.ru_stime);
  return seconds * 1000.0 / calls;
}

double SecondsAt2400(std::size_t bytes) { return static_cast<double>(bytes) * 10.0 / 2400.0; }

// Every session measured on one wire: the example shop with the head's
// character set field as given ("CP437", "UTF8 REP", ...).
std::vector<Measure> MeasureWire(const std::string& charset, long& worst_writes) {
  TempFolder shop;
  const std::string config = CopyExampleShopWithCharset(shop, charset);
  std::vector<Measure> rows;
  auto add = [&](const char* what, const std::string& bytes, long writes) {
    rows.push_back({what, bytes.size(), writes});
  };
  auto track = [&](const Scripted& s) { worst_writes = std::max(worst_writes, s.max_writes_per_wait); };

  Scripted redraw = RunScript({" ", "Z", "Z"}, config);
  track(redraw);
  add("opening screen", redraw.paints[0], redraw.writes[0]);
  add("main menu, first paint", redraw.paints[1], redraw.writes[1]);
  add("main menu redrawn after an unknown key", redraw.paints[2], redraw.writes[2]);

  Scripted departments = RunScript({" ", "A", "Q", "A", "A", " "}, config);
  track(departments);
  add("main menu to a department menu", departments.paints[2], departments.writes[2]);
  add("department menu back to the main menu", departments.paints[3], departments.writes[3]);
  add("item file shown", departments.paints[5], departments.writes[5]);
  add("department menu after the item", departments.paints[6], departments.writes[6]);

  Scripted order = RunScript(OrderKeys(), config);
  track(order);
  // From the form's title to the closing file's pause: waits for keys 2 to 10.
  std::string whole;
  long whole_writes = 0;
  for (std::size_t k = 2; k <= 10; ++k) {
    whole += order.paints[k];
    whole_writes += order.writes[k];
  }
  add("the whole order form of the example shop", whole, whole_writes);
  return rows;
}

// The whole scripted call (support/scripted_session.h) on the example shop
// with the head's character set `charset`; with `answers` the caller's
// terminal answers the AUTO probe so, one round trip after it. Returns every
// byte the caller was sent.
std::size_t WholeSessionBytes(const std::string& charset, const std::string& answers = "") {
  TempFolder shop;
  const std::string config = CopyExampleShopWithCharset(shop, charset);
  KitSession session({"-L", config});
  std::vector<std::string> keys;
  for (const SessionStep& step : WholeSessionScript()) {
    if (!step.keys.empty()) keys.push_back(step.keys);
  }
  if (!answers.empty()) {
    session.Line().AddInput(answers, Millis{20});
  } else {
    // The first key after the probe's limit: a key typed during the probe comes
    // before the first screen and is dropped.
    session.Line().AddInput(keys.front(), Millis{2000});
    keys.erase(keys.begin());
  }
  keys.push_back(" ");  // past the support screen: the door ends
  session.Keys(keys);
  session.Run();
  return session.Line().Output().size();
}

struct SessionRow {
  const char* what;
  std::size_t bytes;
};

// Per wire the head can force, and per terminal in AUTO with the answers each
// gives the probe (as the end-to-end tests on the real terminals show).
std::vector<SessionRow> MeasureWholeSessions() {
  return {
      {"CP437", WholeSessionBytes("CP437")},
      {"CP437 REP", WholeSessionBytes("CP437 REP")},
      {"UTF8", WholeSessionBytes("UTF8")},
      {"UTF8 REP", WholeSessionBytes("UTF8 REP")},
      {"AUTO on xterm.js (UTF-8, REP)", WholeSessionBytes("AUTO", "\x1b[1;5R\x1b[1;1R")},
      {"AUTO on tmux (UTF-8, no REP)", WholeSessionBytes("AUTO", "\x1b[1;2R\x1b[1;1R")},
      // pyte has no REP and draws the lone 0x80 as U+FFFD.
      {"AUTO on pyte (UTF-8, no REP)", WholeSessionBytes("AUTO", "\x1b[1;2R\x1b[1;2R")},
      {"AUTO on libvterm (UTF-8, REP)", WholeSessionBytes("AUTO", "\x1b[1;5R\x1b[1;2R")},
      {"AUTO on an 8-bit C1 terminal (Latin-1, REP)", WholeSessionBytes("AUTO", "\x1b[1;6R\x1b[1;1R")},
      {"AUTO on a CP437 terminal without REP", WholeSessionBytes("AUTO", "\x1b[1;3R\x1b[1;2R")},
      // VTE set to IBM437: each byte of the test glyph one cell, REP honoured.
      {"AUTO on VTE in IBM437 (CP437, REP)", WholeSessionBytes("AUTO", "\x1b[1;6R\x1b[1;2R")},
      {"AUTO on a silent terminal (CP437)", WholeSessionBytes("AUTO")},
  };
}

// The sysop's `orders` on a generated log of `megabytes` MB: speed and peak memory.
std::vector<OrdersRun> PrintOrdersBench(std::size_t megabytes) {
  const std::vector<OrdersRun> runs = MeasureOrdersTool(megabytes * 1000 * 1000);
  std::printf("%-44s %8s %8s %10s\n", "vendaric orders on a generated log", "MB", "MB/s", "peak KiB");
  for (const OrdersRun& r : runs) {
    std::printf("  %-42s %8.0f %8.0f %10ld\n", r.what.c_str(), static_cast<double>(r.bytes) / 1e6,
                r.MegabytesPerSecond(), r.peak_kib);
  }
  return runs;
}

int RunBench() {
  struct Wire {
    const char* title;
    const char* charset;
    std::vector<Measure> rows;
  };
  Wire wires[] = {
      {"code page 437", "CP437", {}},
      {"code page 437 with REP", "CP437 REP", {}},
      {"UTF-8", "UTF8", {}},
      {"UTF-8 with REP", "UTF8 REP", {}},
  };
  long worst_writes = 0;
  for (Wire& wire : wires) wire.rows = MeasureWire(wire.charset, worst_writes);
  long kib = UnsharedMemoryOfRunningDoor();
  const std::vector<SessionRow> sessions = MeasureWholeSessions();
  // A log of 64 MB keeps `make bench` quick; `vendaric_bench --orders-mb 1074`
  // measures a log of a GiB alone.
  const std::vector<OrdersRun> orders = PrintOrdersBench(64);

  for (const Wire& wire : wires) {
    std::printf("%-44s %8s %8s %10s\n", wire.title, "bytes", "writes", "2400 bps");
    for (const auto& r : wire.rows) {
      std::printf("  %-42s %8zu %8ld %9.2fs\n", r.what, r.bytes, r.writes, SecondsAt2400(r.bytes));
    }
  }
  std::printf("%-44s %8s %10s\n", "the whole scripted call, per wire", "bytes", "2400 bps");
  for (const SessionRow& row : sessions) {
    std::printf("  %-42s %8zu %9.2fs\n", row.what, row.bytes, SecondsAt2400(row.bytes));
  }
  const SealingCost sealing = MeasureSealing();
  std::printf("%-44s %8.1f us\n", "sealing one order's card (SEAL=)", sealing.microseconds_per_order);
  std::printf("%-44s %8zu bytes (%zu in the clear)\n", "what sealing adds to the example's record",
              sealing.added_bytes, sealing.clear_bytes);
  std::printf("%-44s %8ld KiB\n", "memory a node cannot share (anonymous)", kib);
  std::printf("%-44s %8ld\n", "most write calls in one wait (every wire)", worst_writes);
  const std::vector<Measure>& cp437 = wires[0].rows;
  std::printf("bench: first_paint=%zu redraw=%zu to_department=%zu writes_per_wait=%ld private_kib=%ld "
              "first_paint_rep=%zu first_paint_utf8=%zu first_paint_utf8_rep=%zu orders_mb_s=%.0f orders_peak_kib=%ld "
              "session_cp437=%zu session_utf8=%zu session_utf8_rep=%zu session_auto_xtermjs=%zu "
              "session_auto_tmux=%zu session_auto_pyte=%zu session_auto_c1=%zu session_auto_vte_ibm437=%zu "
              "seal_us=%.1f seal_added_bytes=%zu\n",
              cp437[1].bytes, cp437[2].bytes, cp437[3].bytes, worst_writes, kib,
              wires[1].rows[1].bytes, wires[2].rows[1].bytes, wires[3].rows[1].bytes,
              orders[0].MegabytesPerSecond(), orders[0].peak_kib, sessions[0].bytes, sessions[2].bytes,
              sessions[3].bytes, sessions[4].bytes, sessions[5].bytes, sessions[6].bytes, sessions[8].bytes,
              sessions[10].bytes, sealing.microseconds_per_order, sealing.added_bytes);
  return 0;
}

// The figures of this build's door alone, for `make bench` to set beside the
// other build's.
int PrintDoorFigures() {
  struct stat door {};
  if (stat(VENDARIC_BINARY, &door) != 0) {
    std::perror(VENDARIC_BINARY);
    return 1;
  }
  std::printf("door file, bytes\t%lld\n", static_cast<long long>(door.st_size));
  std::printf("whole scripted call on CP437, bytes sent\t%zu\n", WholeSessionBytes("CP437"));
  std::printf("memory a node cannot share, KiB\t%ld\n", UnsharedMemoryOfRunningDoor());
  std::printf("CPU per short call (start to hang-up), ms\t%.2f\n", DoorCpuMillisPerCall(40));
  return 0;
}

}  // namespace
}  // namespace vendaric

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--door") == 0) return vendaric::PrintDoorFigures();
  if (argc == 3 && std::strcmp(argv[1], "--orders-mb") == 0) {
    vendaric::PrintOrdersBench(static_cast<std::size_t>(std::atol(argv[2])));
    return 0;
  }
  return vendaric::RunBench();
}
