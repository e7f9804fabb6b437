// The order form. For now it returns at once.
#include "ordering/order_form.h"

namespace vendaric {

void RunOrderForm(Door&) {}

}  // namespace vendaric
