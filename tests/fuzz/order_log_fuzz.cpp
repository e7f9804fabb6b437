// The order log's reader and the three printers of `vendaric orders` over
// any bytes: nothing read aborts, a log read in pieces of any size reads as
// the whole (the same records, the same identities), every record's identity
// is well formed, and each form's output is valid UTF-8 without a stray
// control byte. Each record's JSON read back (`orders --record`) prints as
// the record does, and the bytes read as a JSON record print nothing stray.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "ordering/record_json.h"
#include "ordering/record_reader.h"
#include "tools/orders_tool.h"

namespace vendaric {
namespace {

std::vector<OrderRecord> ReadInPieces(std::string_view log, std::size_t piece) {
  std::vector<OrderRecord> records;
  OrderRecordStream stream([&](OrderRecord&& r) { records.push_back(std::move(r)); });
  for (std::size_t at = 0; at < log.size(); at += piece) stream.Feed(log.substr(at, piece));
  stream.Finish();
  return records;
}

std::string Json(const std::vector<OrderRecord>& records) {
  std::string all;
  for (const OrderRecord& r : records) {
    all += RecordJson(r, true) + " " + r.identity.digest + " " + std::to_string(r.identity.ordinal) + " " +
           r.identity.chain + "\n";
  }
  return all;
}

void CheckIdentities(const std::vector<OrderRecord>& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const RecordIdentity& id = records[i].identity;
    if (id.ordinal != i + 1) FailIf("record " + std::to_string(i + 1) + " has ordinal " + std::to_string(id.ordinal), "order log");
    if (id.digest.size() != 64 || id.chain.size() != 64) FailIf("a digest that is not SHA-256 hex", "order log");
    if (i > 0 && id.chain == records[i - 1].identity.chain) FailIf("two records with one chain", "order log");
  }
}

}  // namespace
}  // namespace vendaric

// The input: one byte of choices (the size of the pieces the log is read in,
// whether cards are printed whole, whether --since filters), then the log.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  FuzzBytes in(data, size);
  const std::uint8_t choice = in.Byte();
  const std::string_view log = in.Rest();
  const std::vector<OrderRecord> whole = ReadInPieces(log, log.size() + 1);
  CheckIdentities(whole);
  const std::size_t piece = 1 + (choice & 0x0f);
  const std::string expected = Json(whole);
  if (Json(ReadInPieces(log, piece)) != expected) FailIf("read in pieces, the log reads otherwise", "order log");
  const bool full = (choice & 0x10) != 0;
  const int since = (choice & 0x20) != 0 ? 20261201 : 0;
  for (OrdersFormat format : {OrdersFormat::Text, OrdersFormat::Csv, OrdersFormat::Json}) {
    std::ostringstream out;
    PrintOrders(whole, {format, full, since}, out);
    FailIf(WireFault(out.str(), Wire{false, true}), "orders output");
  }
  // What a notification program gets, read back by `orders --record`,
  // prints as the record itself does; any other bytes read as a record print
  // nothing that drives a terminal.
  for (const OrderRecord& r : whole) {
    std::string why;
    const std::optional<PrintedRecord> read = ReadRecordJson(RecordJson(r, full), why);
    if (!read) FailIf("a record's own JSON is refused: " + why, "orders --record");
    std::ostringstream again, direct;
    PrintRecordText(*read, again);
    PrintRecordText(PrintedForm(r, full), direct);
    if (again.str() != direct.str()) FailIf("a record's JSON prints otherwise than the record", "orders --record");
  }
  std::string why;
  if (const std::optional<PrintedRecord> read = ReadRecordJson(log, why)) {
    std::ostringstream text;
    PrintRecordText(*read, text);
    FailIf(WireFault(text.str(), Wire{false, true}), "orders --record output");
  }
  return 0;
}
