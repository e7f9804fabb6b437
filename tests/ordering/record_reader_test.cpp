// The order log read back: every kind of record the door writes reads back
// as it was written, damaged records are read as such without stopping the
// rest, and each record's identity stays what it is.
#include "ordering/record_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ordering/record_json.h"
#include "ordering/record_layout.h"
#include "support/order_session.h"
#include "support/record_logs.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

const std::string kRule(kOrderRuleLine);
TEST(OrderRecords, EveryKindOfRecordTheDoorWritesReadsBack) {
  TempFolder folder;
  const std::string log = folder.File("orders.log");
  VisitOrderForm(log, "Ada Lovelace", {"Y", "12 Main Street", "4111 1111 1111 1111", "N", "Y"});
  VisitOrderForm(log, "Grace Hopper", {"Y", kAsteriskAnswer, "4111 1111 1111 1112", "Y", "Y"});
  VisitOrderForm(log, "Alan Turing", {"Y", "1 Bletchley Park", "5500 0000 0000 0004", "Y", "N"});
  VisitOrderForm(log, "Ken Thompson", {"Y", "Murray Hill"});  // hangs up during the card number

  const std::vector<OrderRecord> records = ReadOrderRecords(ReadFileBytes(log));
  ASSERT_EQ(records.size(), 4u);
  const RecordEnd ends[] = {RecordEnd::Saved, RecordEnd::Saved, RecordEnd::Aborted, RecordEnd::CallEnded};
  const char* callers[] = {"Ada Lovelace", "Grace Hopper", "Alan Turing", "Ken Thompson"};
  std::size_t line = 1;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OrderRecord& r = records[i];
    SCOPED_TRACE(callers[i]);
    EXPECT_EQ(r.line, line);
    EXPECT_EQ(r.end, ends[i]);
    EXPECT_EQ(r.caller, callers[i]);
    EXPECT_EQ(r.phone, "555-0100");
    EXPECT_EQ(r.date, "12-22-2026");
    EXPECT_EQ(r.time, "09:30:00");
    EXPECT_FALSE(r.glued);
    EXPECT_FALSE(r.Damaged());
    line += r.end == RecordEnd::Saved ? 2 * 3 + 5 : 6;
  }
  const auto& ada = records[0].answers;
  ASSERT_EQ(ada.size(), 3u);
  EXPECT_EQ(ada[0].prompt, "Ship to?");
  EXPECT_EQ(ada[0].answer, "12 Main Street");
  EXPECT_EQ(ada[1].answer, "4111 1111 1111 1111");
  EXPECT_EQ(ada[1].card_passed, std::optional<bool>(true));
  EXPECT_FALSE(ada[2].card_passed);
  EXPECT_EQ(records[0].CardCheck(), std::optional<bool>(true));
  // The row of asterisks stays an answer, and the failed check is kept.
  const auto& grace = records[1].answers;
  ASSERT_EQ(grace.size(), 3u);
  EXPECT_EQ(grace[0].answer, kAsteriskAnswer);
  EXPECT_EQ(grace[1].card_passed, std::optional<bool>(false));
  EXPECT_EQ(records[1].CardCheck(), std::optional<bool>(false));
  EXPECT_TRUE(records[2].answers.empty());
  EXPECT_TRUE(records[3].answers.empty());
}

class DamagedOrderLog : public testing::TestWithParam<std::size_t> {};

TEST_P(DamagedOrderLog, IsReportedAndTheRestIsRead) {
  const DamagedLog& log = DamagedLogs()[GetParam()];
  const std::vector<OrderRecord> records = ReadOrderRecords(log.bytes);
  ASSERT_EQ(records.size(), log.records.size()) << log.bytes;
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(records[i].end, log.records[i].end);
    EXPECT_EQ(records[i].glued, log.records[i].glued);
    EXPECT_EQ(records[i].Damaged(), log.records[i].damaged);
    EXPECT_EQ(!records[i].date.empty(), log.records[i].stamped);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedOrderLog, testing::Range<std::size_t>(0, DamagedLogs().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return CaseName(info.param, DamagedLogs()[info.param].what);
                         });

TEST(OrderRecords, AGluedRecordKeepsTheCutLineInTheRecordBefore) {
  const std::vector<OrderRecord> records =
      ReadOrderRecords(CutBefore(SavedRecord("A", "x"), "1111 1111!!!") + SavedRecord("B", "y"));
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records[0].answers.size(), 2u);
  EXPECT_EQ(records[0].answers[1].answer, "4111 1111 ");
  EXPECT_EQ(records[1].caller, "B");
  EXPECT_EQ(records[1].line, 8u);  // its rule ends the cut line
}

// Every field of every record, card numbers whole: the records' JSON, one a line.
std::string AllJson(const std::vector<OrderRecord>& records) {
  std::string json;
  for (const OrderRecord& r : records) json += RecordJson(r, true) + "\n";
  return json;
}

TEST(OrderRecords, CrOnlyAndCrCrLfLineEndsAreLineEnds) {
  const std::string log = SavedRecord("A", "x") + AbortedRecord("B");
  std::string cr_only;
  for (char c : log) {
    if (c != '\n') cr_only += c;
  }
  const std::string expected = AllJson(ReadOrderRecords(log));
  EXPECT_EQ(AllJson(ReadOrderRecords(cr_only)), expected);
  // CR CR LF after the card's verdict is a line end and an empty line: the
  // verdict is still the end of the card's answer.
  std::string doubled = SavedRecord("A", "x");
  doubled.replace(doubled.find("OK\r\n"), 4, "OK\r\r\n");
  const std::vector<OrderRecord> records = ReadOrderRecords(doubled);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_GE(records[0].answers.size(), 2u);
  EXPECT_EQ(records[0].answers[1].card_passed, std::optional<bool>(true));
  EXPECT_EQ(records[0].answers[1].answer, "4111 1111 1111 1111");
}

TEST(OrderRecords, ReadInPiecesOfAnySizeAsWhole) {
  const std::string log = "note\r" + SavedRecord("A", "x") + CutBefore(SavedRecord("B", "y"), "1111 1111!!!") + AbortedRecord("C") +
                          "\r\n" + SavedRecord("D", kAsteriskAnswer);
  const std::string whole = AllJson(ReadOrderRecords(log));
  for (std::size_t piece : {1, 2, 3, 7, 64}) {
    std::vector<OrderRecord> records;
    OrderRecordStream stream([&](OrderRecord&& r) { records.push_back(std::move(r)); });
    for (std::size_t at = 0; at < log.size(); at += piece) stream.Feed(std::string_view(log).substr(at, piece));
    stream.Finish();
    EXPECT_EQ(AllJson(records), whole) << piece;
  }
}

TEST(OrderRecords, AClosedRecordIsHandedOnBeforeTheNextBegins) {
  std::vector<std::string> seen;
  OrderRecordStream stream([&](OrderRecord&& r) { seen.push_back(r.caller); });
  stream.Feed(SavedRecord("A", "x"));
  EXPECT_TRUE(seen.empty());  // its closing rule might yet open a record
  stream.Settle();
  EXPECT_EQ(seen, std::vector<std::string>{"A"});
  stream.Feed(AbortedRecord("B"));
  stream.Settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(OrderRecords, AnOverlongLineOrRecordIsKeptWithinItsBounds) {
  // Endless empty lines after a header: the record stops at its bound, the
  // rest is one run of lines that belong to no record.
  const std::string header = CutBefore(SavedRecord("A", "x"), "Ship to?");
  std::vector<OrderRecord> records;
  OrderRecordStream stream([&](OrderRecord&& r) { records.push_back(std::move(r)); });
  stream.Feed(header);
  const std::string empty_lines(100000, '\n');
  for (int i = 0; i < 20; ++i) stream.Feed(empty_lines);
  stream.Feed(std::string(kMaxRecordLineBytes + 5, 'z') + "\r\n");
  stream.Feed(AbortedRecord("B"));
  stream.Finish();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].end, RecordEnd::Cut);
  EXPECT_LE(records[0].answers.size(), kMaxRecordLines / 2);
  ASSERT_EQ(records[0].damage.size(), 1u);
  EXPECT_NE(records[0].damage[0].find("longer than any record the door writes"), std::string::npos);
  EXPECT_EQ(records[1].damage, std::vector<std::string>{"lines " + std::to_string(kMaxRecordLines + 1) +
                                                        " to 2000005 belong to no record"});
  EXPECT_EQ(records[2].caller, "B");
  // A line beyond the bound, inside a record, is kept to it and said.
  const std::vector<OrderRecord> long_answer =
      ReadOrderRecords(SavedRecord("C", std::string(kMaxRecordLineBytes + 10, 'q')));
  ASSERT_EQ(long_answer.size(), 1u);
  EXPECT_EQ(long_answer[0].answers[0].answer.size(), kMaxRecordLineBytes);
  EXPECT_EQ(long_answer[0].damage, std::vector<std::string>{"line 6 is longer than 1 MiB: its end is left out"});
  EXPECT_EQ(long_answer[0].end, RecordEnd::Saved);
}

std::vector<RecordIdentity> Identities(const std::string& bytes) {
  std::vector<RecordIdentity> ids;
  for (const OrderRecord& r : ReadOrderRecords(bytes)) ids.push_back(r.identity);
  return ids;
}

// Every card line of the bytes (an answer with its verdict) rewritten as a
// seal would: other digits, other length, the verdict kept.
std::string CardLinesRewritten(std::string bytes) {
  for (std::size_t at = bytes.find("4111 1111 1111 111"); at != std::string::npos;
       at = bytes.find("4111 1111 1111 111", at)) {
    bytes.replace(at, 19, "sealed:QUJDREVGR0hJSktM 1111");
  }
  return bytes;
}

// A mark file written by one version is read by the next: the digest is
// SHA-256 itself, given in pieces of any size.
TEST(RecordIdentity, DigestIsSha256) {
  const std::string million(1000000, 'a');
  const std::pair<std::string, const char*> known[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [bytes, hex] : known) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, bytes.size() + 1}) {
      if (piece == 1 && bytes.size() > 1000) continue;
      Sha256 sha;
      for (std::size_t at = 0; at < bytes.size(); at += piece) sha.Add(std::string_view(bytes).substr(at, piece));
      EXPECT_EQ(sha.Hex(), hex) << bytes.substr(0, 10) << " in pieces of " << piece;
    }
  }
}

TEST(RecordIdentity, StaysAcrossARenameASealedRewriteAndNewLineEnds) {
  const std::string log = "a note\r\n" + SavedRecord("A", "x") + AbortedRecord("B") + SavedRecord("A", "x") +
                          CutBefore(SavedRecord("C", "y"), "1111 1111!!!") + AbortedRecord("D");
  const std::vector<RecordIdentity> ids = Identities(log);
  ASSERT_EQ(ids.size(), 6u);
  std::string cr_only = log;
  std::erase(cr_only, '\n');
  // Cut in the card line and glued: the cut line may be a card, so a rewrite
  // of it keeps the record.
  std::string cut_rewritten = CardLinesRewritten(log);
  cut_rewritten.replace(cut_rewritten.find("4111 1111 ") , 10, "sealed:QUJD");
  for (const std::string& same : {cr_only, CardLinesRewritten(log), cut_rewritten}) {
    EXPECT_EQ(Identities(same), ids);
  }
  // Read under another name (the log rotated to orders.log.1): the same.
  std::vector<RecordIdentity> renamed;
  OrderRecordStream stream([&](OrderRecord&& r) { renamed.push_back(r.identity); }, "orders.log.1");
  stream.Feed(log);
  stream.Finish();
  EXPECT_EQ(renamed, ids);
  // Records appended later change none of those before them.
  const std::vector<RecordIdentity> longer = Identities(log + SavedRecord("E", "z"));
  ASSERT_EQ(longer.size(), 7u);
  EXPECT_TRUE(std::equal(ids.begin(), ids.end(), longer.begin()));
}

// A reader that only prints records leaves their identities out: the same
// records, field for field, with the ordinals counted and no digest.
TEST(RecordIdentity, LeftOutTheRecordsAreTheSameWithoutDigests) {
  std::string log;
  for (const DamagedLog& damaged : DamagedLogs()) log += damaged.bytes;
  std::vector<OrderRecord> kept, left;
  OrderRecordStream keeping([&](OrderRecord&& r) { kept.push_back(std::move(r)); });
  OrderRecordStream leaving([&](OrderRecord&& r) { left.push_back(std::move(r)); }, "", RecordIdentities::Left);
  keeping.Feed(log);
  keeping.Finish();
  leaving.Feed(log);
  leaving.Finish();
  ASSERT_EQ(left.size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(kept[i].identity.digest.empty());
    EXPECT_EQ(left[i].identity, (RecordIdentity{"", kept[i].identity.ordinal, ""}));
    EXPECT_EQ(RecordJson(left[i], true), RecordJson(kept[i], true));
    EXPECT_EQ(left[i].line, kept[i].line);
    EXPECT_EQ(left[i].card_lines, kept[i].card_lines);
  }
}

TEST(RecordIdentity, TellsRecordsApart) {
  const std::string log = SavedRecord("A", "x") + SavedRecord("A", "x") + AbortedRecord("B");
  const std::vector<RecordIdentity> ids = Identities(log);
  ASSERT_EQ(ids.size(), 3u);
  // Alike in every line: the same digest, apart by their place and chain.
  EXPECT_EQ(ids[0].digest, ids[1].digest);
  EXPECT_EQ(ids[0].ordinal, 1u);
  EXPECT_EQ(ids[1].ordinal, 2u);
  EXPECT_NE(ids[0].chain, ids[1].chain);
  // Any line but a card line makes another record, and another chain for
  // every record after it, with their digests unchanged.
  std::string edited = log;
  edited.replace(edited.find("Ship to?\r\nx"), 13, "Ship to?\r\ny");
  const std::vector<RecordIdentity> other = Identities(edited);
  ASSERT_EQ(other.size(), 3u);
  EXPECT_NE(other[0].digest, ids[0].digest);
  EXPECT_EQ(other[2].digest, ids[2].digest);
  EXPECT_NE(other[2].chain, ids[2].chain);
  // A card line that lost its verdict is no card line: the record changed.
  std::string unverdicted = log;
  unverdicted.replace(unverdicted.find("!!! - OK"), 8, "");
  EXPECT_NE(Identities(unverdicted)[0].digest, ids[0].digest);
  // The card lines are named, for a tool that rewrites them.
  const std::vector<OrderRecord> records = ReadOrderRecords(log);
  EXPECT_EQ(records[0].card_lines, std::vector<std::size_t>{8});
  EXPECT_EQ(records[0].answers[1].answer_line, 8u);
  EXPECT_TRUE(records[2].card_lines.empty());
}

}  // namespace
}  // namespace vendaric
