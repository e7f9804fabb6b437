// The example shop's order, its record built in the clear and sealed.
#include "sealing_bench.h"

#include <chrono>
#include <string>
#include <vector>

#include "ordering/record_layout.h"

namespace vendaric {

namespace {

// Each timing is spread over this many records, so one slow pass weighs little in the mean.
constexpr int kOrders = 2000;

// A null `seal_to` gives the clear record. The card question has empty text and points at `card`,
// which must outlive the call.
std::string Record(const CardAnswer& card, const SealPublicKey* seal_to) {
  const std::vector<OrderAnswer> answers = {
      {"Your full name for shipping:", "Ada Lovelace"},
      {"Daytime telephone number:", "555-0100"},
      {"Shipping address (street, city, state and ZIP):", "12 Main Street, Springfield, IL 62701"},
      {"Catalogue items and quantities you want:", "HT x1, BK-3 x2"},
      {"Card number (Visa, MasterCard or Discover):", "", &card},
      {"Card expiry date:", "12/27"},
  };
  OrderLines lines = OrderRecordHeader({2026, 12, 22, 9, 30, 0}, "Ada Lovelace", "555-0100");
  for (std::string& line : SavedRecordEnd(answers, seal_to)) lines.push_back(std::move(line));
  return OrderLogBytes(lines);
}

// The time covers the whole record, not the card alone. `bytes` is overwritten on each pass, so it
// ends as one record's size, not a sum.
double MicrosecondsPerRecord(const CardAnswer& card, const SealPublicKey* seal_to, std::size_t& bytes) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kOrders; ++i) bytes = Record(card, seal_to).size();
  const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count() / kOrders;
}

}  // namespace

SealingCost MeasureSealing() {
  // Made before either clock starts, so making the keys is not counted.
  const SealKeyPair keys = MakeSealKeyPair();
  const SealPublicKey to{keys.public_key};
  const CardAnswer card{"4111 1111 1111 1111", true};
  std::size_t clear = 0, sealed = 0;
  const double clear_us = MicrosecondsPerRecord(card, nullptr, clear);
  const double sealed_us = MicrosecondsPerRecord(card, &to, sealed);
  // Subtracting cancels the work both runs share: 30 us sealed and 10 us clear would give 20 us.
  return {sealed_us - clear_us, sealed - clear, clear};
}

}  // namespace vendaric
