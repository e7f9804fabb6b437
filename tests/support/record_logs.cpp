/*
 * Produces order log bytes for the log reader's tests by laying out whole records and then
 * spoiling some of them. A whole record is a header's lines followed by an ending's lines, turned
 * into bytes in one go, so the samples follow the door's own layout. The damaged logs come from
 * cutting, joining or replacing parts of such records, each paired with what the reader must
 * report. The cuts search for text inside a record, so the fixed answers here and the search texts
 * must change together.
 */
#include "support/record_logs.h"

#include "ordering/record_layout.h"

namespace vendaric {

std::string SavedRecord(const std::string& name, const std::string& answer) {
  OrderLines lines = OrderRecordHeader({2026, 12, 23, 18, 5, 9}, name, "555-0199");
  // The card answer doubles as a cutting mark: a cut before "11 1111!!!" leaves "4111 1111 11" as
  // the last text.
  const OrderLines end = SavedRecordEnd({{"Ship to?", answer}, {"Card number?", "4111 1111 1111 1111!!! - OK"}});
  lines.insert(lines.end(), end.begin(), end.end());
  return OrderLogBytes(lines);
}

std::string AbortedRecord(const std::string& name) {
  OrderLines lines = OrderRecordHeader({2026, 12, 23, 18, 6, 0}, name, "");
  const OrderLines end = AbortedRecordEnd();
  lines.insert(lines.end(), end.begin(), end.end());
  return OrderLogBytes(lines);
}

// Cuts at the first occurrence; a text that isn't found leaves the whole record, since find then
// gives npos.
std::string CutBefore(const std::string& record, const std::string& text) {
  return record.substr(0, record.find(text));
}

const std::vector<DamagedLog>& DamagedLogs() {
  // Built on the first call and kept, so the returned reference stays valid. The flags after the
  // ending are glued, damaged and stamped, in that order.
  static const std::vector<DamagedLog> logs = {
      {"the log ends inside a record", SavedRecord("A", "x") + CutBefore(SavedRecord("B", "y"), "11 1111!!!"),
       {{RecordEnd::Saved}, {RecordEnd::Cut}}},
      {"a cut record, then the next on a line of its own",
       CutBefore(SavedRecord("A", "x"), "Card number?") + SavedRecord("B", "y"),
       {{RecordEnd::Cut}, {RecordEnd::Saved}}},
      {"the next record glued to a cut line",
       CutBefore(SavedRecord("A", "x"), "1111 1111!!!") + SavedRecord("B", "y") + AbortedRecord("C"),
       {{RecordEnd::Cut}, {RecordEnd::Saved, true}, {RecordEnd::Aborted}}},
      {"an answer of asterisks, then the record cut",
       CutBefore(SavedRecord("A", kAsteriskAnswer), "Card number?") + SavedRecord("B", "y"),
       {{RecordEnd::Cut}, {RecordEnd::Saved}}},
      {"an answer of asterisks closes nothing", SavedRecord("A", kAsteriskAnswer) + AbortedRecord("B"),
       {{RecordEnd::Saved}, {RecordEnd::Aborted}}},
      {"lines before the first record", "notes of the sysop\r\n\r\n" + AbortedRecord("A"),
       {{RecordEnd::Cut, false, true, false}, {RecordEnd::Aborted}}},
      {"a stamp line that is not one", AbortedRecord("A") + std::string(kOrderRuleLine) + "\r\n 12/23/2026 18:00  | X\r\n" + AbortedRecord("B"),
       {{RecordEnd::Aborted}, {RecordEnd::Cut, false, true, false}, {RecordEnd::Aborted}}},
      {"a record without its phone line",
       AbortedRecord("A").replace(AbortedRecord("A").find(" Phone: "), 10, "") + SavedRecord("B", "y"),
       {{RecordEnd::Aborted, false, true}, {RecordEnd::Saved}}},
      {"an aborted record that lost its closing rule",
       AbortedRecord("A").substr(0, AbortedRecord("A").rfind(std::string(kOrderRuleLine))) + AbortedRecord("B"),
       {{RecordEnd::Cut}, {RecordEnd::Aborted}}},
  };
  return logs;
}

}  // namespace vendaric
