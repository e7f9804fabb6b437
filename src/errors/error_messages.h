// The failure report's message for each error number.
#pragma once

#include <string_view>

namespace vendaric {

std::string_view ErrorMessage(int error_number);

}  // namespace vendaric
