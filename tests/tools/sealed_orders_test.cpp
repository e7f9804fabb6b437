// `vendaric orders` on a log that mixes clear and sealed records: the key
// opens its own seals in every form, a seal of another key or a changed one
// keeps its last four and is named, and without the key nothing is opened.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ordering/card_answer.h"
#include "ordering/record_layout.h"
#include "support/temp_folder.h"
#include "tools/orders_tool.h"

namespace vendaric {
namespace {

// Builds one log of four saved records, alike but for the caller and the card line: a clear card,
// one sealed to the fixture's key, one sealed to a second key, and one sealed to the first key and
// then altered. Each test makes its own MixedLog, with fresh keys and a fresh folder, and reads it
// through ReadOrders with or without the secret key, masked or in full. Checks cover the listing,
// the error stream and the exit status.
std::string Record(const std::string& caller, const std::string& card_line) {
  OrderLines lines = OrderRecordHeader({2026, 12, 24, 10, 15, 0}, caller, "555-0100");
  // Prompts and answers alternate, so the card line is the record's second answer, which is why
  // the messages expected below say "answer 2".
  for (const std::string& line : {std::string("Ship to?"), std::string("12 Main Street"), std::string("Card?"), card_line}) {
    lines.push_back(line);
  }
  lines.emplace_back(kOrderRuleLine);
  return OrderLogBytes(lines);
}

struct MixedLog {
  TempFolder folder;
  SealKeyPair key = MakeSealKeyPair(), other = MakeSealKeyPair();
  std::string log;
  MixedLog() {
    const SealPublicKey to{key.public_key}, elsewhere{other.public_key};
    std::string changed = CardLogLine({"5105 1051 0510 5100", true}, &to);
    // Swapping to B when the character is already A guarantees a real change whatever the seal
    // holds. The position matters: the altered line must still be read as a sealed card ending
    // 5100 whose check passed, as the test without the key expects.
    changed[20] = changed[20] == 'A' ? 'B' : 'A';
    log = folder.Write("orders.log", Record("Clear", "4111 1111 1111 1111!!! - OK") +
                                         Record("Sealed", CardLogLine({"5555 5555 5555 4444", true}, &to)) +
                                         Record("Other key", CardLogLine({"4012 8888 8888 1881", false}, &elsewhere)) +
                                         Record("Changed", changed));
  }
  struct Run {
    int status;
    std::string out, err;
  };
  Run Orders(OrdersFormat format, bool full, bool with_key) const {
    OrdersOptions options;
    options.format = format;
    options.full = full;
    // Without this the key stays unset in the options, which is how the tests ask for a reading
    // that opens no seal.
    if (with_key) options.key = key;
    std::ostringstream out, err;
    const int status = ReadOrders(log, options, out, err);
    return {status, out.str(), err.str()};
  }
};

TEST(SealedOrders, TheKeyOpensItsOwnSealsInEveryFormAndNamesTheOthers) {
  MixedLog m;
  for (OrdersFormat format : {OrdersFormat::Text, OrdersFormat::Csv, OrdersFormat::Json}) {
    SCOPED_TRACE(static_cast<int>(format));
    const auto full = m.Orders(format, true, true);
    // The two seals that stay shut raise the status to 1, though the listing is still written in
    // full.
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.out.find("4111 1111 1111 1111"), std::string::npos) << full.out;
    EXPECT_NE(full.out.find("5555 5555 5555 4444"), std::string::npos) << full.out;
    EXPECT_EQ(full.out.find("4012 8888 8888 1881"), std::string::npos) << full.out;
    EXPECT_EQ(full.out.find("5105 1051 0510 5100"), std::string::npos) << full.out;
    // Each card the key does not open is named once, by its record and answer.
    EXPECT_EQ(full.err,
              "vendaric orders: record at line 19, answer 2: the sealed card does not open with this key "
              "(another key's, or changed)\n"
              "vendaric orders: record at line 28, answer 2: the sealed card does not open with this key "
              "(another key's, or changed)\n");
    // Masked, an opened card is masked as a clear one is.
    const auto masked = m.Orders(format, false, true);
    EXPECT_NE(masked.out.find("**** **** **** 4444"), std::string::npos) << masked.out;
    EXPECT_NE(masked.out.find("sealed, ending 1881"), std::string::npos) << masked.out;
    EXPECT_EQ(masked.out.find("5555 5555"), std::string::npos) << masked.out;
  }
}

TEST(SealedOrders, WithoutTheKeyEverySealedCardShowsItsLastFourAndFullSaysWhy) {
  MixedLog m;
  const auto masked = m.Orders(OrdersFormat::Text, false, false);
  // With no key given, a sealed card is not an error: the status is 0 and nothing is reported,
  // unlike a key that fails to open a seal.
  EXPECT_EQ(masked.status, 0) << masked.err;
  EXPECT_EQ(masked.err, "");
  for (const char* shown : {"**** **** **** 1111  (card check passed)", "sealed, ending 4444  (card check passed)",
                            "sealed, ending 1881  (card check failed)", "sealed, ending 5100  (card check passed)"}) {
    EXPECT_NE(masked.out.find(shown), std::string::npos) << shown << "\n" << masked.out;
  }
  EXPECT_NE(masked.out.find("4 records: 4 saved"), std::string::npos) << masked.out;
  const auto full = m.Orders(OrdersFormat::Json, true, false);
  EXPECT_EQ(full.status, 0);
  EXPECT_NE(full.out.find("\"answer\": \"4111 1111 1111 1111\""), std::string::npos);
  // Asked for in full but without a key, a sealed answer comes out as its stored SEALED text,
  // while the clear card is shown whole. The hint on the error stream appears once for the run,
  // not once per card, and leaves the status at 0.
  EXPECT_NE(full.out.find("\"answer\": \"SEALED "), std::string::npos) << full.out;
  EXPECT_EQ(full.out.find("5555 5555"), std::string::npos);
  EXPECT_EQ(full.err,
            "vendaric orders: sealed card numbers show only their last four digits; give the secret key "
            "(--key KEYFILE) to see them whole\n");
}

}  // namespace
}  // namespace vendaric
