// The kit's start driven on its own, over the in-memory line: what the head
// and the terminal probe choose for the wire, what the start writes (nothing
// but the probe), the keys typed before the door, and a head it refuses.
#include "doorkit/kit/call_start.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doorkit/line/scripted_line.h"
#include "support/bare_kit.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

// One call start over a scripted line: the constructor writes the drop file and Run starts the
// call from it. Members are built in the order they stand, and vars and kit must come before line,
// which is made from them. memory owns nothing; it points into the line handed to env.
struct Started {
  TempFolder folder;
  DoorVars vars;
  BareKit kit{vars};
  KitEnvironment env;
  CallLine line{vars, kit.clock, kit.Failures(), kit.Activity()};
  ReadyCall call;
  ScriptedLine* memory = nullptr;

  explicit Started(const std::string& charset) {
    auto owned = std::make_unique<ScriptedLine>(kit.clock);
    memory = owned.get();
    env.line = std::move(owned);
    // The charset is the file's fourth line and may carry a second word, as in "AUTO NOREP" or
    // "UTF8 REP".
    folder.Write("door.cfg", "\"\"\r\nLOCAL\r\n0\r\n" + charset + "\r\n");
  }
  void Run(std::vector<std::string> args = {"-L"}) {
    args.push_back(folder.File("door.cfg"));
    StartCall(kit, args, env, kit.ConfigFile(), line, call);
  }
};

// The answers are cursor reports, row then column. The probe's first question sends the bytes C3
// A9 from column 1: UTF-8 draws one cell and reports column 2, an 8-bit set draws two and reports
// column 3. When REP is asked and obeyed, three more copies make UTF-8's column 5. The second
// question sends byte 80, which leaves column 1 if it draws nothing and column 2 if it draws one
// cell.
struct Probed {
  const char* what;
  std::string charset;  ///< the head's
  std::string answers;  ///< the terminal's, 20 ms after the probe
  Charset wire;
  bool repeat;
  ProbeReading::Kind kind;
};

TEST(CallStart, TheHeadOrTheProbeChoosesTheWire) {
  using Kind = ProbeReading::Kind;
  // clang-format off
  const std::vector<Probed> cases = {
      {"UTF-8", "AUTO", "\x1b[1;2R\x1b[1;2R", Charset::Utf8, false, Kind::Utf8},
      {"UTF-8 with REP", "AUTO", "\x1b[1;5R\x1b[1;1R", Charset::Utf8, true, Kind::Utf8},
      {"REP not asked", "AUTO NOREP", "\x1b[1;2R\x1b[1;1R", Charset::Utf8, false, Kind::Utf8},
      {"code page 437", "AUTO", "\x1b[1;3R\x1b[1;2R", Charset::Cp437, false, Kind::Cp437},
      {"8-bit with C1 controls", "AUTO", "\x1b[1;3R\x1b[1;1R", Charset::Latin1, false, Kind::EightBitC1},
      {"answers that fit two terminals", "AUTO", "\x1b[1;2R", Charset::Ascii, false, Kind::Unclear},
      {"answers that fit none", "AUTO", "\x1b[1;4R\x1b[1;7R", Charset::Ascii, false, Kind::Garbage},
      {"silent", "AUTO", "", Charset::Cp437, false, Kind::Silent},
  };
  // clang-format on
  for (const Probed& c : cases) {
    SCOPED_TRACE(c.what);
    Started s(c.charset);
    // The answers are queued before Run because the whole probe, its wait included, happens inside
    // that one call.
    if (!c.answers.empty()) s.memory->AddInput(c.answers, 20ms);
    s.Run();
    EXPECT_TRUE(s.call.probe_ran);
    EXPECT_EQ(s.call.probed, c.kind);
    EXPECT_EQ(s.line.Screen().Options().charset, c.wire);
    EXPECT_EQ(s.line.Screen().Options().repeat, c.repeat);
    ASSERT_EQ(s.memory->Writes().size(), 1u) << "the start writes the probe alone";
    // REP is asked about only when the charset is exactly "AUTO"; "AUTO NOREP" gets the shorter
    // probe.
    const std::string probe = TerminalProbeBytes(c.charset == "AUTO");
    const std::string& sent = s.memory->Writes()[0];
    // Only the tail is compared, since the starting state leads the same write.
    EXPECT_EQ(sent.substr(sent.size() - probe.size()), probe) << "after the terminal's starting state";
    if (c.answers.empty()) {
      EXPECT_GE(s.kit.clock.Now(), 1500ms) << "a silent terminal is waited for";
    }
  }
}

TEST(CallStart, AHeadThatNamesTheWireSendsNothingBeforeTheFirstScreen) {
  Started s("UTF8 REP");
  s.Run({"-L", "-N", "3"});
  EXPECT_FALSE(s.call.probe_ran);
  EXPECT_TRUE(s.memory->Writes().empty());
  EXPECT_EQ(s.line.Screen().Options().charset, Charset::Utf8);
  EXPECT_TRUE(s.line.Screen().Options().repeat);
  EXPECT_EQ(s.vars.RemoteActive, 1);
  EXPECT_EQ(s.vars.CallerName, "Sysop");
  EXPECT_EQ(s.vars.MinutesLeft, 60);
  EXPECT_EQ(s.call.NodeNumber(), 3);
  // A bare name resolves beside door.cfg, a folder the kit can learn only from the path Run
  // passes.
  EXPECT_EQ(s.kit.ResolveFileName("menu.ans"), s.folder.File("menu.ans"));
  s.line.Flush();
  ASSERT_EQ(s.memory->Writes().size(), 1u) << "the starting state goes with the first write";
}

TEST(CallStart, KeysTypedBeforeTheDoorAreGoneAndTheCallersKeysStay) {
  for (const std::string charset : {"CP437", "AUTO"}) {
    SCOPED_TRACE(charset);
    Started s(charset);
    s.memory->AddWaitingInput("x\r");
    if (charset == "AUTO") s.memory->AddInput("\x1b[1;3R\x1b[1;2R" "y", 20ms);  // during the probe
    s.memory->AddInput("z", 3000ms);                     // after the first screen
    s.Run();
    // The first event must already be z: a leftover x, Enter or y would be delivered ahead of it.
    const InputEvent ev = s.line.WaitForEvent();
    EXPECT_EQ(ev.kind, InputEvent::Kind::Key);
    EXPECT_EQ(ev.key, 'z');
  }
}

TEST(CallStart, AnUnknownHeadWordEndsTheDoorWithError64) {
  Started s("CP437");
  // Only the second line differs from the constructor's file, so the refusal can come from nothing
  // but that word.
  s.folder.Write("door.cfg", "\"\"\r\nMAYBE\r\n0\r\nCP437\r\n");
  try {
    s.Run();
    ADD_FAILURE() << "the start went on";
  } catch (const DoorExited& exited) {
    EXPECT_EQ(exited.exit_code, 64);
    EXPECT_EQ(exited.reason, ExitReason::FailureReport);
  }
  // A refused head leaves the line closed and RemoteActive at 0, where an accepted one gives 1.
  EXPECT_FALSE(s.line.IsOpen());
  EXPECT_EQ(s.vars.RemoteActive, 0);
}

}  // namespace
}  // namespace vendaric
