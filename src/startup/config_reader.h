// Reading the configuration file's program fields into CatalogueConfig.
#pragma once

#include "session/door.h"

namespace vendaric {

/// Reads file 1 from the program's first field into door.config, each field a
/// step under the trap. A read past the end of the file leaves by
/// ConfigurationReadEnded; what was read so far stays in the record.
/// QuestionCount is kept equal to the number of complete questions read.
void ReadConfiguration(Door& door);

/// Ends the configuration read, whichever way it stopped: ReadingConfig back
/// to 0, file 1 closed, and ordering disabled when no complete question was read.
void CloseConfiguration(Door& door);

}  // namespace vendaric
