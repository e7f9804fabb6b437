// The masking of `vendaric orders` and of masked notifications over any
// order log: no card-like run survives in the JSON or the CSV. The oracle
// reads the printed bytes itself, not through the masker: it takes each
// JSON string or CSV cell apart and counts digits, a letter A-Z or a-z
// ending a run and any other character leaving it open. No text (the date,
// the time and the line number, the printer's own, aside) may hold a run of
// twelve digits, nor answers that follow each other together (up to a card
// number's answer), nor prompts, nor a record's prompts and answers in the
// log's order.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "ordering/record_reader.h"
#include "tools/orders_tool.h"

namespace vendaric {
namespace {

constexpr int kCardDigits = 12;

// Digits since the last letter, over one or more texts read as one.
class RunCounter {
 public:
  void Take(std::string_view utf8, const char* where) {
    for (char c : utf8) {
      if (c >= '0' && c <= '9') {
        if (++digits_ >= kCardDigits) FailIf(std::string("a card-like run in ") + where + ": " + std::string(utf8), "masking");
      } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        digits_ = 0;
      }
    }
  }

 private:
  int digits_ = 0;
};

// One record's texts by their part, each chain counted across its texts. A
// card number's answer (its check given beside it) shows its own last four
// and ends the chains of answers and of lines.
struct RecordChains {
  RunCounter answers, prompts, in_order;
  std::optional<std::string> answer;  ///< an answer whose card check is still to come
  void Text(const std::string& name, const std::string& text) {
    if (name == "date" || name == "time" || name == "line") return;
    RunCounter alone;
    alone.Take(text, name.c_str());
    if (name == "answer") {
      answer = text;
    } else if (name == "prompt") {
      prompts.Take(text, "prompts");
      in_order.Take(text, "the record's lines");
    }
  }
  void AnswerCheck(bool card) {
    if (!answer) return;
    if (card) {
      answers = RunCounter();
      in_order = RunCounter();
    } else {
      answers.Take(*answer, "answers");
      in_order.Take(*answer, "the record's lines");
    }
    answer.reset();
  }
};

// A JSON string at s[i] == '"': its text, with \uXXXX below 0x80 as that
// byte and any other escape as a byte that is neither digit nor letter.
std::string JsonText(const std::string& s, std::size_t& i) {
  std::string text;
  for (++i; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] != '\\') {
      text += s[i];
      continue;
    }
    ++i;
    if (i < s.size() && s[i] == 'u' && i + 4 < s.size()) {
      const unsigned code = static_cast<unsigned>(std::stoul(s.substr(i + 1, 4), nullptr, 16));
      text += code < 0x80 ? static_cast<char>(code) : ' ';
      i += 4;
    } else {
      text += ' ';
    }
  }
  ++i;
  return text;
}

// Every string value of the JSON, by the name of its member; a record
// begins at each "line" member.
void ScanJson(const std::string& json) {
  RecordChains record;
  std::string name;
  for (std::size_t i = 0; i < json.size();) {
    if (json[i] != '"') {
      ++i;
      continue;
    }
    const std::string text = JsonText(json, i);
    std::size_t j = i;
    while (j < json.size() && json[j] == ' ') ++j;
    if (j < json.size() && json[j] == ':') {
      name = text;
      if (name == "line") record = RecordChains();
      if (name == "card_check") {
        for (++j; j < json.size() && json[j] == ' '; ++j) {
        }
        record.AnswerCheck(j < json.size() && json[j] == '"');
      }
    } else {
      record.Text(name, text);
    }
  }
}

// CSV rows of quoted or bare cells, each cell on its own (the CSV does not
// say which answer is a card number; the chains are read from the JSON).
void ScanCsv(const std::string& csv) {
  std::vector<std::string> header, row;
  std::string cell;
  bool quoted = false;
  auto end_row = [&] {
    row.push_back(cell);
    cell.clear();
    if (header.empty()) {
      header = row;
    } else {
      for (std::size_t k = 0; k < row.size(); ++k) {
        const std::string column = k < header.size() ? header[k] : "cell";
        if (column == "date" || column == "time" || column == "line") continue;
        RunCounter alone;
        alone.Take(row[k], column.c_str());
      }
    }
    row.clear();
  };
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') cell += '"', ++i;
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(cell);
      cell.clear();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      end_row();
      ++i;
    } else {
      cell += c;
    }
  }
  if (!cell.empty() || !row.empty()) end_row();
}

}  // namespace
}  // namespace vendaric

// The input: the log's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  const std::vector<OrderRecord> records =
      ReadOrderRecords(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream json, csv;
  PrintOrders(records, {OrdersFormat::Json, false, 0}, json);
  PrintOrders(records, {OrdersFormat::Csv, false, 0}, csv);
  ScanJson(json.str());
  ScanCsv(csv.str());
  return 0;
}
