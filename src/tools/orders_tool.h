// `vendaric orders`: the order log as records, for the sysop's eyes or for a
// spreadsheet or a script.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/order_records.h"

namespace vendaric {

enum class OrdersFormat { Text, Csv, Json };

struct OrdersOptions {
  OrdersFormat format = OrdersFormat::Text;
  bool full = false;         ///< card numbers whole instead of their last four digits
  int since = 0;             ///< YYYYMMDD: records dated earlier are left out; 0 none
};

/// Writes the records in the chosen form. Card numbers are masked unless full.
void PrintOrders(const std::vector<OrderRecord>& records, const OrdersOptions& options,
                 std::ostream& out);

/// The tool: `vendaric orders [LOG] [--csv | --json] [--since DATE] [--full]`.
int RunOrders(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vendaric
