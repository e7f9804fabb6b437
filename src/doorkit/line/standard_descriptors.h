// The standard descriptors a board may leave closed.
#pragma once

namespace vendaric {

/// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
/// nothing the door opens later (its own pipe, the configuration, the order
/// log) takes the place of standard input, output or error. Called first
/// thing at start-up. A stdio line refuses /dev/null (OpenStdioLine), so a
/// board that closed the caller's descriptors gets a failure report, and the
/// reports written to standard error go nowhere rather than into a file.
void OpenClosedStandardDescriptors();

}  // namespace vendaric
