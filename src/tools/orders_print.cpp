// The three forms of `vendaric orders`: text for the sysop, CSV and JSON.
#include <cstdio>

#include "tools/config_text.h"
#include "tools/orders_tool.h"

namespace vendaric {

namespace {

// "MM-DD-YYYY" as YYYYMMDD, 0 when the record has no date.
int DateKey(const std::string& date) {
  if (date.size() != 10) return 0;
  return std::atoi(date.substr(6, 4).c_str()) * 10000 + std::atoi(date.substr(0, 2).c_str()) * 100 +
         std::atoi(date.substr(3, 2).c_str());
}

std::string IsoDate(const std::string& date) {
  if (date.size() != 10) return "";
  return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2);
}

std::string ShownAnswer(const RecordAnswer& a, bool full) {
  return TerminalText(a.card_passed && !full ? MaskCardNumber(a.answer) : a.answer);
}

const char* CheckWord(std::optional<bool> check) {
  if (!check) return "";
  return *check ? "passed" : "failed";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

void PrintText(const OrderRecord& r, bool full, std::ostream& out) {
  if (r.date.empty()) {
    out << "Line " << r.line << ": damaged: " << Joined(r.damage) << "\n";
    return;
  }
  out << "Record at line " << r.line << ": " << r.date << " " << r.time << ", " << TerminalText(r.caller)
      << (r.phone.empty() ? ", no phone" : ", phone " + TerminalText(r.phone)) << ": " << RecordEndWord(r.end);
  if (const auto check = r.CardCheck()) out << ", card check " << CheckWord(check);
  if (r.glued) out << ", glued to the end of the line before";
  if (r.Damaged()) out << ", damaged: " << Joined(r.damage);
  out << "\n";
  for (const RecordAnswer& a : r.answers) {
    out << "  " << TerminalText(a.prompt) << "\n    " << ShownAnswer(a, full);
    if (a.card_passed) out << "  (card check " << CheckWord(a.card_passed) << ")";
    out << "\n";
  }
}

std::string Csv(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void PrintCsv(const std::vector<const OrderRecord*>& records, bool full, std::ostream& out) {
  std::size_t most = 0;
  for (const OrderRecord* r : records) most = std::max(most, r->answers.size());
  out << "line,date,time,caller,phone,ended,card_check,glued,damage";
  for (std::size_t q = 1; q <= most; ++q) out << ",prompt_" << q << ",answer_" << q;
  out << "\r\n";
  for (const OrderRecord* r : records) {
    out << r->line << "," << IsoDate(r->date) << "," << r->time << "," << Csv(TerminalText(r->caller)) << ","
        << Csv(TerminalText(r->phone)) << "," << (r->date.empty() ? "" : RecordEndWord(r->end)) << ","
        << CheckWord(r->CardCheck()) << "," << (r->glued ? "yes" : "") << "," << Csv(Joined(r->damage));
    for (const RecordAnswer& a : r->answers) out << "," << Csv(TerminalText(a.prompt)) << "," << Csv(ShownAnswer(a, full));
    out << "\r\n";
  }
}

std::string Json(const std::string& text) {
  std::string s = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      s += esc;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + "\"";
}

std::string JsonCheck(std::optional<bool> check) { return check ? Json(CheckWord(check)) : "null"; }

void PrintJson(const OrderRecord& r, bool full, std::ostream& out) {
  out << "{\"line\": " << r.line << ", \"date\": " << Json(IsoDate(r.date)) << ", \"time\": " << Json(r.time)
      << ", \"caller\": " << Json(TerminalText(r.caller)) << ", \"phone\": " << Json(TerminalText(r.phone))
      << ", \"ended\": " << (r.date.empty() ? "null" : Json(RecordEndWord(r.end)))
      << ", \"card_check\": " << JsonCheck(r.CardCheck()) << ", \"glued\": " << (r.glued ? "true" : "false")
      << ", \"damage\": [";
  for (std::size_t i = 0; i < r.damage.size(); ++i) out << (i ? ", " : "") << Json(r.damage[i]);
  out << "], \"answers\": [";
  for (std::size_t i = 0; i < r.answers.size(); ++i) {
    const RecordAnswer& a = r.answers[i];
    out << (i ? ", " : "") << "{\"prompt\": " << Json(TerminalText(a.prompt)) << ", \"answer\": "
        << Json(ShownAnswer(a, full)) << ", \"card_check\": " << JsonCheck(a.card_passed) << "}";
  }
  out << "]}";
}

void PrintSummary(const std::vector<const OrderRecord*>& records, std::ostream& out) {
  std::size_t ends[4] = {}, glued = 0, damaged = 0, whole = 0;
  for (const OrderRecord* r : records) {
    if (!r->date.empty()) ++whole, ++ends[static_cast<int>(r->end)];
    glued += r->glued ? 1 : 0;
    damaged += r->Damaged() ? 1 : 0;
  }
  out << whole << (whole == 1 ? " record: " : " records: ") << ends[0] << " saved, " << ends[1] << " aborted, "
      << ends[2] << " call ended, " << ends[3] << " cut; " << glued << " glued, " << damaged << " damaged\n";
}

}  // namespace

void PrintOrders(const std::vector<OrderRecord>& records, const OrdersOptions& options, std::ostream& out) {
  std::vector<const OrderRecord*> chosen;
  for (const OrderRecord& r : records) {
    // A fragment without a date is always shown: damage is never filtered away.
    if (options.since != 0 && !r.date.empty() && DateKey(r.date) < options.since) continue;
    chosen.push_back(&r);
  }
  switch (options.format) {
    case OrdersFormat::Csv:
      return PrintCsv(chosen, options.full, out);
    case OrdersFormat::Json:
      out << "[";
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        out << (i ? ",\n " : "\n ");
        PrintJson(*chosen[i], options.full, out);
      }
      out << "\n]\n";
      return;
    case OrdersFormat::Text:
      for (const OrderRecord* r : chosen) PrintText(*r, options.full, out);
      return PrintSummary(chosen, out);
  }
}

}  // namespace vendaric
