// The order record's layout on its own, as a reader of the log relies on it;
// whole records through the order form are in order_log_test.
#include "ordering/order_record.h"

#include <gtest/gtest.h>

#include <string>

namespace vendaric {
namespace {

const std::string kRule(74, '*');

TEST(OrderRecordLayout, EveryLineEndsInCrLfAndEmptyTextsKeepTheirLines) {
  const LocalDateTime at{2026, 12, 22, 9, 30, 0};
  std::string expected = kRule + "\r\n 12-22-2026 / (09:30:00)  | \r\n Phone: \r\n \r\n";
  EXPECT_EQ(OrderLogBytes(OrderRecordHeader(at, "", "")), expected);
  EXPECT_EQ(OrderLogBytes(SavedRecordEnd({{"", ""}, {"Card?", "59!!! - OK"}})),
            "\r\n\r\nCard?\r\n59!!! - OK\r\n" + kRule + "\r\n");
  EXPECT_EQ(OrderLogBytes({}), "");
}

TEST(OrderRecordLayout, StampFieldsAreCutToTheirWidth) {
  // A clock that reports a five-digit year keeps the stamp's fixed width.
  const OrderLines header = OrderRecordHeader({12027, 3, 4, 5, 6, 7}, "Ada", "555");
  EXPECT_EQ(header[1], " 03-04-2027 / (05:06:07)  | Ada");
  EXPECT_EQ(header[2], " Phone: 555");
}

}  // namespace
}  // namespace vendaric
