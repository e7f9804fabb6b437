// The configuration file's field syntax: how awkward lines read as fields.
#include "doorkit/base/field_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "doorkit/base/failure.h"

namespace vendaric {
namespace {

// Collects fields until the end. AtEnd must be asked before each read, because a read with no
// field left throws a DoorFailure instead of returning an empty text.
std::vector<std::string> AllFields(const std::string& text) {
  FieldFile file;
  file.OpenText(text);
  std::vector<std::string> fields;
  while (!file.AtEnd()) fields.push_back(file.ReadText());
  return fields;
}

struct FieldCase {
  const char* what;
  const char* text;
  std::vector<std::string> fields;
};

// A comma promises another field, a line end does not: "a,\nb\n" gives "a", "" and "b", while the
// blank lines in "a\n\n\n   \nb\n" give nothing. Blanks are trimmed only outside quotes, and a
// quoted field never runs on into the next line.
const FieldCase kFieldCases[] = {
    {"one field a line, LF", "a\nb\n", {"a", "b"}},
    {"CR LF line ends", "a\r\nb\r\n", {"a", "b"}},
    {"last line without a line end", "a\nb", {"a", "b"}},
    {"commas share a line", "a,b,c\n", {"a", "b", "c"}},
    {"quoted text keeps its comma", "\"Hats, Caps\",next\n", {"Hats, Caps", "next"}},
    {"quoted text keeps its blanks", "\"  padded  \"\n", {"  padded  "}},
    {"text after a closing quote is dropped", "\"a\"junk,b\n", {"a", "b"}},
    {"an unclosed quote ends at the line end", "\"open\nnext\n", {"open", "next"}},
    {"empty quotes are an empty text", "\"\"\nb\n", {"", "b"}},
    {"nothing between two commas is an empty text", "a,,b\n", {"a", "", "b"}},
    {"a comma at the end of a line gives an empty last field", "a,\nb\n", {"a", "", "b"}},
    {"blank lines before a field are skipped", "a\n\n\n   \nb\n", {"a", "b"}},
    {"leading and trailing blanks of an unquoted field", "   a b  \n\t c\t\n", {"a b", "c"}},
    {"a DOS end-of-file byte ends the file", "a\nb\n\x1A" "c\n", {"a", "b"}},
    {"blank lines at the end are no field", "a\n\n  \n\r\n", {"a"}},
    {"CP437 bytes pass as they stand", "\xCD\xCD Sale \xCD\xCD\n", {"\xCD\xCD Sale \xCD\xCD"}},
};

TEST(FieldFile, AwkwardLines) {
  for (const auto& c : kFieldCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AllFields(c.text), c.fields);
  }
}

// Where each field stood, for the sysop's check: its line counted over every
// kind of line end and skipped blank line, and how it was written.
TEST(FieldFile, TellsWhereEachFieldStood) {
  FieldFile file;
  file.OpenText("a\nb\r\nc\rd,\"e, f\" , g\r\n\r\n  \n" + std::string(300, 'x') + "\n,");
  struct Place {
    std::string text;
    std::size_t line;
    bool quoted, comma, cut;
  };
  const Place expected[] = {{"a", 1, false, false, false}, {"b", 2, false, false, false},
                            {"c", 3, false, false, false}, {"d", 4, false, true, false},
                            {"e, f", 4, true, true, false}, {"g", 4, false, false, false},
                            {std::string(255, 'x'), 7, false, false, true}, {"", 8, false, true, false}};
  for (const Place& e : expected) {
    SCOPED_TRACE(e.text.substr(0, 8));
    ASSERT_FALSE(file.AtEnd());
    EXPECT_EQ(file.ReadText(), e.text);
    // Describes the field just read, so it is asked after ReadText and again for each field.
    const FieldFile::FieldPlace& at = file.LastField();
    EXPECT_EQ(at.line, e.line);
    EXPECT_EQ(at.quoted, e.quoted);
    EXPECT_EQ(at.ended_at_comma, e.comma);
    EXPECT_EQ(at.cut, e.cut);
  }
  // The final comma gave one empty field, the one before it. With nothing after it in the file, no
  // second one follows.
  EXPECT_TRUE(file.AtEnd());
}

TEST(FieldFile, ReadPastTheEndIsErrorSixtyTwo) {
  FieldFile file;
  file.OpenText("only\n\n");
  EXPECT_EQ(file.ReadText(), "only");
  // The blank line still left does not count as a field, so the end is reported before it is read.
  EXPECT_TRUE(file.AtEnd());
  try {
    file.ReadText();
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.error_number, 62);
  }
}

TEST(FieldFile, HugeFieldIsCutAtTheLimit) {
  std::string huge(100000, 'x');
  auto fields = AllFields(huge + ",after\n");
  ASSERT_EQ(fields.size(), 2u);
  // The excess is dropped up to the comma and not handed out as further fields, which is why
  // "after" is the second field and not a later one.
  EXPECT_EQ(fields[0].size(), FieldFile::kMaxFieldLength);
  EXPECT_EQ(fields[1], "after");
}

TEST(FieldFile, IntegerFields) {
  // Leading digits count and the rest is ignored, so "12abc" is 12 and "1.5" is 1. Without a digit
  // directly after the optional sign the value is 0, as for "- 3". Values outside 16 bits stop at
  // the nearest limit: "99999" gives 32767.
  const std::pair<const char*, std::int16_t> table[] = {
      {"1", 1},       {"01", 1},         {"-1", -1},        {"+4", 4},    {"0", 0},
      {"2", 2},       {"abc", 0},        {"", 0},           {"12abc", 12}, {"1.5", 1},
      {"- 3", 0},     {"99999", 32767},  {"-99999", -32768}, {"32767", 32767},
      {"-32768", -32768}, {"99999999999999999999", 32767},
  };
  for (const auto& [text, value] : table) {
    FieldFile file;
    file.OpenText(std::string(text) + "\n");
    // An empty line would be skipped as blank and leave no field to read, so the empty text is
    // written as a pair of quotes.
    if (std::string(text).empty()) {
      file.OpenText("\"\"\n");
    }
    EXPECT_EQ(file.ReadInteger(), value) << "'" << text << "'";
  }
}

TEST(FieldFile, MissingFileAndFolder) {
  FieldFile file;
  // A missing file and a missing folder end with the same number, 53; a path that exists but is a
  // folder gives 75. The paths are relative to the working directory.
  const std::pair<const char*, int> table[] = {
      {"no-such-file.cfg", 53},
      {"no-such-folder/vendaric.cfg", 53},
      {".", 75},
  };
  for (const auto& [path, error] : table) {
    try {
      file.Open(path);
      // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would leave the test.
      ADD_FAILURE() << path << " opened";
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.error_number, error) << path;
    }
  }
}

}  // namespace
}  // namespace vendaric
