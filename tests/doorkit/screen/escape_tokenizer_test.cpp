// The escape-sequence reader on a table of inputs, each fed whole, byte by
// byte and split in two at every byte: well-formed codes, broken ones (bytes
// out of order, a control or high byte inside, ESC before a control byte),
// over-long sequences and a sequence left unfinished at the end.
#include "doorkit/screen/escape_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendaric {
namespace {

// One token written out: "T:abc" text, "C:0d" a control byte in hex, "S:1;2|
// |m" a control sequence (parameters|intermediates|final), "E:7" another
// escape, "D:" a dropped sequence with its bytes after ESC.
std::string Describe(const EscapeToken& t) {
  static const char* kHex = "0123456789abcdef";
  const auto after_esc = [&t] { return std::string(t.bytes.substr(t.bytes.empty() ? 0 : 1)); };
  switch (t.kind) {
    case EscapeToken::Kind::Text:
      return "T:" + std::string(t.bytes);
    case EscapeToken::Kind::Control: {
      const auto b = static_cast<unsigned char>(t.bytes[0]);
      return std::string("C:") + kHex[b >> 4] + kHex[b & 15];
    }
    case EscapeToken::Kind::Csi:
      return "S:" + std::string(t.parameters) + "|" + std::string(t.intermediates) + "|" +
             t.final_byte;
    case EscapeToken::Kind::Escape:
      return std::string("E:") + t.final_byte;
    case EscapeToken::Kind::Dropped:
      return "D:" + after_esc();
  }
  return "?";
}

// Neighbouring text tokens merged, since where a run is cut depends on the
// pieces it came in.
void Add(std::vector<std::string>& out, const EscapeToken& t) {
  const std::string d = Describe(t);
  if (d.rfind("T:", 0) == 0 && !out.empty() && out.back().rfind("T:", 0) == 0) {
    out.back() += d.substr(2);
  } else {
    out.push_back(d);
  }
}

std::vector<std::string> Tokens(const std::vector<std::string_view>& pieces) {
  EscapeTokenizer tokenizer;
  std::vector<std::string> out;
  for (std::string_view piece : pieces) {
    // Each piece copied apart, so no token may point into an earlier one.
    const std::string own(piece);
    tokenizer.Feed(own, [&out](const EscapeToken& t) { Add(out, t); });
  }
  tokenizer.Finish([&out](const EscapeToken& t) { Add(out, t); });
  return out;
}

std::string Joined(const std::vector<std::string>& tokens) {
  std::string all;
  for (const auto& t : tokens) all += "[" + t + "]";
  return all;
}

const std::string kLong(EscapeTokenizer::kMaxSequence - 3, '1');

TEST(EscapeTokenizer, ReadsTheSameWhereverThePiecesAreCut) {
  struct Case {
    std::string bytes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"plain text", {"T:plain text"}},
      {"a\r\nb\tc\x7f", {"T:a", "C:0d", "C:0a", "T:b", "C:09", "T:c", "C:7f"}},
      {"\x80\xb3\xff", {"T:\x80\xb3\xff"}},
      {"\x1b[H\x1b[2J", {"S:||H", "S:2||J"}},
      {"x\x1b[0;1;31my", {"T:x", "S:0;1;31||m", "T:y"}},
      {"\x1b[?25l", {"S:?25||l"}},
      {"\x1b[ -25tb", {"D:[ -25t", "T:b"}},
      {"\x1b[1 q", {"S:1| |q"}},
      {"\x1b" "7\x1b(B", {"E:7", "E:(", "T:B"}},
      // A control or high byte inside a sequence drops it and is read afresh.
      {"\x1b[12\nA", {"D:[12", "C:0a", "T:A"}},
      {"\x1b[3\x9b" "m", {"D:[3", "T:\x9bm"}},
      {"\x1b[3\x1b[4m", {"D:[3", "S:4||m"}},
      // ESC before a control or high byte: the ESC alone is dropped.
      {"\x1b\r", {"D:", "C:0d"}},
      {"\x1b\xc4", {"D:", "T:\xc4"}},
      {"\x1b\x1b[A", {"D:", "S:||A"}},
      // The longest sequence read, and one byte more.
      {"\x1b[" + kLong + "m", {"S:" + kLong + "||m"}},
      {"\x1b[" + kLong + "1m", {"D:[" + kLong + "1", "T:m"}},
      // Unfinished at the end.
      {"ab\x1b", {"T:ab", "D:"}},
      {"ab\x1b[1;", {"T:ab", "D:[1;"}},
  };
  for (const Case& c : cases) {
    const std::string want = Joined(c.want);
    EXPECT_EQ(Joined(Tokens({c.bytes})), want) << "whole: " << testing::PrintToString(c.bytes);
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) bytes.push_back({c.bytes.data() + i, 1});
    EXPECT_EQ(Joined(Tokens(bytes)), want) << "byte by byte: " << testing::PrintToString(c.bytes);
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      const std::string_view all(c.bytes);
      EXPECT_EQ(Joined(Tokens({all.substr(0, cut), all.substr(cut)})), want)
          << "cut at " << cut << ": " << testing::PrintToString(c.bytes);
    }
  }
}

TEST(EscapeTokenizer, EveryByteIsInExactlyOneToken) {
  // Whatever comes, the tokens' bytes put together are the input: a byte
  // that breaks a sequence is read afresh, not dropped with it.
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += "\x1b";
    all.push_back(static_cast<char>(b));
    all += "\x1b[";
    all.push_back(static_cast<char>(b));
    all += "x";
  }
  EscapeTokenizer tokenizer;
  std::string seen;
  tokenizer.Feed(all, [&seen](const EscapeToken& t) { seen += t.bytes; });
  tokenizer.Finish([&seen](const EscapeToken& t) { seen += t.bytes; });
  EXPECT_EQ(seen, all);
  EXPECT_FALSE(tokenizer.InSequence());
}

TEST(CsiNumbers, DigitsAndSemicolonsOnly) {
  struct Case {
    std::string parameters;
    bool read;
    std::vector<int> values;
  };
  const Case cases[] = {
      {"", true, {-1}},
      {"5", true, {5}},
      {"1;;30", true, {1, -1, 30}},
      {";", true, {-1, -1}},
      {"0012", true, {12}},
      // Over-long numbers stop at the largest a reader takes.
      {"123456789012345678901234567890", true, {CsiNumbers::kMaxParameter}},
      {"?25", false, {}},
      {"38:5:1", false, {}},
      {"1<", false, {}},
  };
  for (const Case& c : cases) {
    CsiNumbers numbers;
    EXPECT_EQ(ReadCsiNumbers(c.parameters, numbers), c.read) << c.parameters;
    if (c.read) {
      EXPECT_EQ(numbers.values, c.values) << c.parameters;
    }
  }
  CsiNumbers n;
  ASSERT_TRUE(ReadCsiNumbers("0;;7", n));
  EXPECT_EQ(n.At(0, 1), 1);  // 0 and empty both mean the default
  EXPECT_EQ(n.At(1, 1), 1);
  EXPECT_EQ(n.At(2, 1), 7);
  EXPECT_EQ(n.At(3, 4), 4);
}

}  // namespace
}  // namespace vendaric
