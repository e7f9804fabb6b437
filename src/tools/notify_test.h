// `vendaric notify-test`: the configured notification program run once on a
// sample record, as the door runs it after an order, waited for and judged.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ordering/record_reader.h"
#include "session/catalogue_config.h"

namespace vendaric {

/// The tool's synopsis: its usage line after "vendaric ", and its line in the door's list of tools.
inline constexpr char kNotifyTestSynopsis[] = "notify-test [CONFIG]";

/// The sample record a test hands the program: a saved order by "Test
/// Caller" now, with an answer to each of the configuration's questions in
/// the form its answer type reads (a card number that passes its check).
OrderRecord SampleRecord(const CatalogueConfig& config);

/// The tool: `vendaric notify-test [CONFIG]`.
int RunNotifyTest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vendaric
