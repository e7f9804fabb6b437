// Placeholder readers until the drop-file readers land: every drop file is missing.
#include "doorkit/drop_file.h"
#include "doorkit/failure.h"

namespace vendaric {
CallerRecord ReadDropFile(const std::string&, int) { throw DoorFailure{53}; }
CallerRecord ParseDropFile(DropFormat, std::string_view, std::string_view) { throw DoorFailure{63}; }
std::optional<DropFormat> FormatFromFileName(std::string_view) { return std::nullopt; }
}  // namespace vendaric
