// A hostile caller: a mebibyte of random bytes, telnet floods, escapes and
// cursor reports, invalid UTF-8 and a line of a million characters. The door
// never crashes, its memory stays bounded, it still answers the next key
// where the flood left it in a known place, and the log gets no control byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/order_log_records.h"
#include "support/pty_session.h"
#include "support/sanitized.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

constexpr char kIac = '\xff';

std::string RandomBytes(std::size_t n) {
  std::mt19937 rng(20261224);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
  return bytes;
}

// Option requests for every option, commands of every kind, and a
// subnegotiation far longer than any terminal sends, closed at the end.
std::string TelnetFlood() {
  std::string flood;
  for (int round = 0; round < 50; ++round) {
    for (int option = 0; option < 256; ++option) {
      const char verb = static_cast<char>(0xFB + (option + round) % 4);  // WILL WONT DO DONT
      flood += {kIac, verb, static_cast<char>(option)};
    }
    for (char command = '\xf1'; command != '\xfa'; ++command) flood += {kIac, command};  // NOP..GA
  }
  flood += {kIac, '\xfa', '\x18'};
  flood += std::string(256 * 1024, 'x');
  flood += {kIac, '\xf0'};
  return flood;
}

// Cursor keys, function keys, cursor reports nobody asked for, and control
// sequences with endless parameters or none of their end.
std::string EscapeFlood() {
  std::string flood;
  for (int i = 0; i < 20000; ++i) {
    flood += "\x1b[A\x1b[D\x1bOP\x1b[15~\x1b[" + std::to_string(i % 999) + ";" +
             std::to_string(i % 77) + "R";
  }
  flood += "\x1b[" + std::string(100000, '1') + "m";
  flood += "\x1b[" + std::string(100000, ';');
  return flood + "\x1b";  // a lone escape, which the next key follows only after a pause
}

// Overlong forms, surrogates, bytes that never begin a character, cut
// sequences and lone continuation bytes, never a CR or LF.
std::string InvalidUtf8() {
  const std::string pieces[] = {"\xc0\x80",     "\xc1\xbf",         "\xe0\x80\x80",
                                "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80",
                                "\xfe",         "\xe2\x94",         "\x80",
                                "\xbf\xbf"};
  std::string flood;
  for (int i = 0; i < 30000; ++i) flood += pieces[i % std::size(pieces)];
  return flood;
}

enum class Place { MainMenu, FirstQuestion };

struct HostileCase {
  const char* name;
  Transport transport;
  bool telnet;  ///< the door speaks raw telnet on the socket
  bool utf8;    ///< the caller's terminal speaks UTF-8
  Place place;  ///< where the flood reaches the door
  std::string (*flood)();
  /// Whether the flood leaves the door where it found it, so the next key is
  /// checked; random bytes may lead anywhere.
  bool known_after;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileCallerE2eTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileCallerE2eTest, TheDoorHoldsAndTheLogStaysClean) {
  const HostileCase& c = GetParam();
  // Resident memory of an idle door is about 3 MiB; the floods must not add
  // more than a few MiB of buffers however long they go on.
  const long bound_kib = kSanitized ? 96 * 1024 : 16 * 1024;
  if (kSanitized) WithoutSanitizerQuarantine();
  TempFolder folder;
  SweepShop(folder);
  if (c.utf8) CopyExampleShopWithCharset(folder, "UTF8");
  std::vector<std::string> options;
  if (c.telnet) options.push_back("-T");
  SweepDoor door(c.transport, folder, options,
                 c.utf8 ? VtermScreen::Wire::Utf8 : VtermScreen::Wire::Cp437);
  BoardSession& s = door.Session();
  if (c.telnet) s.DecodeTelnet();
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT")) << s.ScreenDump();
  if (c.place == Place::FirstQuestion) {
    s.Send("1");
    ASSERT_TRUE(s.ReadUntilScreen("Do you want to continue [y/N]?")) << s.ScreenDump();
    s.Send("y\r");
    ASSERT_TRUE(s.ReadUntilScreen("Your full name for shipping:")) << s.ScreenDump();
  }

  const std::string flood = c.flood();
  const std::size_t piece = c.transport == Transport::Pty ? 512 : 4096;
  long most_kib = 0;
  for (std::size_t at = 0; at < flood.size(); at += 64 * 1024) {
    door.SendReading(flood.substr(at, 64 * 1024), piece);
    most_kib = std::max(most_kib, UnsharedKib(s.Pid()));
  }
  EXPECT_LE(most_kib, bound_kib);

  if (c.known_after && c.place == Place::MainMenu) {
    // Longer than the kit waits for the rest of an escape sequence.
    std::this_thread::sleep_for(milliseconds(500));
    s.Send("1");
    EXPECT_TRUE(s.ReadUntilScreen("Do you want to continue [y/N]?", milliseconds(20000)))
        << s.ScreenDump();
  }
  if (c.known_after && c.place == Place::FirstQuestion) {
    s.Send("\r");
    EXPECT_TRUE(s.ReadUntilScreen("Daytime telephone number:", milliseconds(20000)))
        << s.ScreenDump();
    for (const char* answer :
         {"555-0100\r", "1 Main St\r", "HT\r", "4111111111111111\r", "12/27\r", "y\r"}) {
      s.Send(answer);
    }
    EXPECT_TRUE(s.ReadUntilScreen("Thank you for your order!", milliseconds(20000)))
        << s.ScreenDump();
  }
  s.HangUp();
  ASSERT_EQ(s.WaitExit(milliseconds(20000)), 0) << s.Stderr();
  std::string fault;
  const std::vector<LogRecord> records = ReadOrderLog(folder.Read("orders.log"), &fault);
  EXPECT_EQ(fault, "");
  if (c.known_after && c.place == Place::FirstQuestion) {
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].lines.size(), 12u);
    // The name question takes at most its line's length, whatever was typed.
    EXPECT_LE(records[0].lines[1].size(), 60u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Floods, HostileCallerE2eTest,
    testing::Values(HostileCase{"RandomMebibyteOnAPty", Transport::Pty, false, false,
                                Place::MainMenu, [] { return RandomBytes(1 << 20); }, false},
                    HostileCase{"RandomMebibyteOnARawTelnetSocket", Transport::Socket, true, false,
                                Place::MainMenu, [] { return RandomBytes(1 << 20); }, false},
                    HostileCase{"TelnetFlood", Transport::Socket, true, false, Place::MainMenu,
                                TelnetFlood, true},
                    HostileCase{"EscapesAndCursorReports", Transport::Pty, false, false,
                                Place::MainMenu, EscapeFlood, true},
                    HostileCase{"InvalidUtf8InAnAnswer", Transport::Socket, false, true,
                                Place::FirstQuestion, InvalidUtf8, true},
                    HostileCase{"AMillionCharacterAnswer", Transport::Pty, false, false,
                                Place::FirstQuestion, [] { return std::string(1000000, 'x'); },
                                true}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vendaric
