// The telnet filter: what becomes data and what is answered, in both modes,
// with every input also fed split at each byte boundary and byte by byte.
#include "doorkit/input/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendaric {
namespace {

// Each telnet byte is a std::string so that + can join them: kIac + kDo + kEcho is FF FD 01. They
// must stay above kCases, which is built from them at start-up, and objects within one file are
// initialised in the order they are defined.
const std::string kIac = "\xFF";
const std::string kDont = "\xFE";
const std::string kDo = "\xFD";
const std::string kWont = "\xFC";
const std::string kWill = "\xFB";
const std::string kSb = "\xFA";
const std::string kGa = "\xF9";
const std::string kAyt = "\xF6";
const std::string kNop = "\xF1";
const std::string kSe = "\xF0";
// Built by count because a "\x00" literal would end at its own NUL and give an empty string,
// dropping the option byte from every case that uses it.
const std::string kBinary = std::string(1, '\x00');
const std::string kEcho = "\x01";
const std::string kSga = "\x03";
const std::string kStatus = "\x05";
const std::string kTerminalType = "\x18";
const std::string kWindowSize = "\x1F";

// One input and the two outputs it must give, whatever the split.
struct FilterCase {
  const char* name;
  // The same bytes can differ by mode: FF before an ordinary letter stays in the data in Board
  // mode, while Raw mode drops both.
  TelnetMode mode;
  std::string input;
  // What the Input calls return, joined in order.
  std::string data;
  // What the filter queues in answer to the input, without the offers Raw mode makes on its own at
  // the start.
  std::string replies;
};

// Leaves printable ASCII as it is and writes other bytes as two hex digits, so "a" followed by 255
// becomes a<FF>. The loop variable is unsigned because a negative char would be widened and print
// as more than two digits.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "<%02X>", c);
    out += hex;
  }
  return out;
}

/// The filter's output for the input fed in the given pieces; the opening
/// offers of Raw mode are taken away first.
std::pair<std::string, std::string> FilterPieces(TelnetMode mode,
                                                 const std::vector<std::string>& pieces) {
  // A new filter for each run, so options agreed or a command left half read in one run cannot
  // affect the next.
  TelnetFilter filter(mode);
  filter.TakeReplies();
  std::string data;
  for (const auto& piece : pieces) data += filter.Input(piece);
  // Replies are taken once, after the last piece, so the result holds those of all pieces in order
  // and does not show which piece caused which.
  return {data, filter.TakeReplies()};
}

// clang-format off
const std::vector<FilterCase> kCases = {
    // Behind a board: stray telnet bytes are dropped, nothing is answered.
    {"board: text and CP437 pass", TelnetMode::Board, "Ab\r\n\xE9\xDB\x1B[A", "Ab\r\n\xE9\xDB\x1B[A",
     ""},
    {"board: leftover negotiation dropped, never answered", TelnetMode::Board,
     kIac + kDo + kEcho + "x" + kIac + kWill + kBinary + "y", "xy", ""},
    {"board: two-byte commands dropped", TelnetMode::Board,
     kIac + kNop + "a" + kIac + kGa + "b" + kIac + kAyt, "ab", ""},
    {"board: subnegotiation dropped, escaped 255 inside it too", TelnetMode::Board,
     kIac + kSb + kTerminalType + kBinary + "xt" + kIac + kIac + "m" + kIac + kSe + "k", "k", ""},
    {"board: IAC IAC is one 255", TelnetMode::Board, "a" + kIac + kIac + "b", "a\xFF" "b", ""},
    {"board: 255 before an ordinary byte is the caller's data", TelnetMode::Board,
     "\xFF" "a\xFF" "1", "\xFF" "a\xFF" "1", ""},
    {"board: unterminated subnegotiation ends at the next command", TelnetMode::Board,
     kIac + kSb + kWindowSize + kBinary + "P" + kIac + kWill + kEcho + "z", "z", ""},

    // On the caller's own telnet connection.
    {"raw: text passes, IAC IAC is one 255", TelnetMode::Raw, "Ab\r\n" + kIac + kIac + "\xE9",
     "Ab\r\n\xFF\xE9", ""},
    {"raw: options it does not do are refused", TelnetMode::Raw,
     kIac + kDo + kTerminalType + kIac + kWill + kWindowSize + kIac + kDo + kStatus, "",
     kIac + kWont + kTerminalType + kIac + kDont + kWindowSize + kIac + kWont + kStatus},
    {"raw: binary is agreed both ways, and only once", TelnetMode::Raw,
     kIac + kWill + kBinary + kIac + kWill + kBinary + kIac + kDo + kBinary + kIac + kDo + kBinary,
     "", kIac + kDo + kBinary + kIac + kWill + kBinary},
    {"raw: the answers to its own offers need no reply", TelnetMode::Raw,
     kIac + kDo + kEcho + kIac + kDo + kSga, "", ""},
    {"raw: echo turned off is acknowledged, and can come back", TelnetMode::Raw,
     kIac + kDo + kEcho + kIac + kDont + kEcho + kIac + kDo + kEcho, "",
     kIac + kWont + kEcho + kIac + kWill + kEcho},
    {"raw: a refused offer is not argued with", TelnetMode::Raw,
     kIac + kDont + kSga + kIac + kDont + kSga + kIac + kDo + kSga, "", kIac + kWill + kSga},
    {"raw: WONT needs a reply only for what was on", TelnetMode::Raw,
     kIac + kWont + kStatus + kIac + kWill + kSga + kIac + kWont + kSga, "",
     kIac + kDo + kSga + kIac + kDont + kSga},
    {"raw: window size with a 255 inside is dropped", TelnetMode::Raw,
     kIac + kSb + kWindowSize + kBinary + kIac + kIac + kBinary + "\x18" + kIac + kSe + "ok", "ok",
     ""},
    {"raw: two-byte commands and whatever follows a bare IAC are dropped", TelnetMode::Raw,
     kIac + kNop + kIac + kAyt + kIac + kSe + "a" + kIac + "b" + "c", "ac", ""},
    {"raw: unterminated subnegotiation ends at the next command", TelnetMode::Raw,
     kIac + kSb + kTerminalType + kIac + kDo + kTerminalType + "q", "q",
     kIac + kWont + kTerminalType},
};
// clang-format on

TEST(TelnetFilter, DataAndRepliesDoNotDependOnHowTheInputIsSplit) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The uncut run comes first and sets the baseline: if it fails too, the fault is not in the
    // splitting.
    const auto whole = FilterPieces(c.mode, {c.input});
    EXPECT_EQ(Escaped(whole.first), Escaped(c.data));
    EXPECT_EQ(Escaped(whole.second), Escaped(c.replies));
    // Starts at 1 and stops before the size so neither piece is empty. FF FD 01 is cut as FF, FD
    // 01 and as FF FD, 01, so the filter must remember both a bare IAC and a command still waiting
    // for its option.
    for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
      SCOPED_TRACE("split after byte " + std::to_string(cut));
      const auto split = FilterPieces(c.mode, {c.input.substr(0, cut), c.input.substr(cut)});
      EXPECT_EQ(Escaped(split.first), Escaped(c.data));
      EXPECT_EQ(Escaped(split.second), Escaped(c.replies));
    }
    std::vector<std::string> bytes;
    // The count and character form keeps a NUL as a one-byte piece.
    for (char b : c.input) bytes.emplace_back(1, b);
    const auto one_by_one = FilterPieces(c.mode, bytes);
    EXPECT_EQ(Escaped(one_by_one.first), Escaped(c.data)) << "byte by byte";
    EXPECT_EQ(Escaped(one_by_one.second), Escaped(c.replies)) << "byte by byte";
  }
}

TEST(TelnetFilter, RawModeOffersEchoAndGoAheadSuppressionOnceAtStart) {
  TelnetFilter raw(TelnetMode::Raw);
  // The order counts too: echo first, then go-ahead suppression, FF FB 01 FF FB 03.
  EXPECT_EQ(Escaped(raw.TakeReplies()), Escaped(kIac + kWill + kEcho + kIac + kWill + kSga));
  // Taking the replies empties the queue, so the offers are not sent twice.
  EXPECT_EQ(raw.TakeReplies(), "");
  TelnetFilter board(TelnetMode::Board);
  EXPECT_EQ(board.TakeReplies(), "");
}

TEST(TelnetFilter, Only255IsDoubledAndOnlyOnARawConnection) {
  std::string every_byte;
  // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  const TelnetFilter board(TelnetMode::Board);
  EXPECT_EQ(board.EncodeOutput(every_byte), every_byte);

  TelnetFilter raw(TelnetMode::Raw);
  const std::string wire = raw.EncodeOutput(every_byte);
  // 255 is the last of the 256 bytes, so doubling it just adds one more FF at the end, 257 bytes
  // in all.
  EXPECT_EQ(wire, every_byte + "\xFF");
  // What the door sends comes back out of a telnet reader unchanged.
  TelnetFilter reader(TelnetMode::Raw);
  // The values F0 to FE also name telnet commands, but with no IAC before them they must come back
  // as data.
  EXPECT_EQ(reader.Input(wire), every_byte);
  // Neighbouring 255s are doubled one by one, two becoming four; a pair already in the output is
  // not taken as escaped. The literal is broken before b, which would otherwise be read as another
  // hex digit.
  EXPECT_EQ(Escaped(raw.EncodeOutput("a\xFF\xFF"
                                     "b")),
            Escaped("a\xFF\xFF\xFF\xFF"
                    "b"));
}

}  // namespace
}  // namespace vendaric
