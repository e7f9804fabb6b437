// What a text of the configuration looks like to the sysop's tools: a file
// name, a title, a switch, a separator's rule (the door's own shapes, from
// startup/field_shift.h), UTF-8 rather than code page 437.
#pragma once

#include <string>
#include <vector>

#include "startup/field_shift.h"

namespace vendaric {

std::string UpperText(std::string text);

/// Starts with the bytes EF BB BF.
bool HasByteOrderMark(const std::string& bytes);
/// Holds bytes above 127, and every one of them is part of a well-formed UTF-8
/// sequence: text saved in UTF-8 rather than code page 437.
bool IsUtf8Text(const std::string& text);

/// The file's lines, each ended by CR LF, LF or a lone CR as the
/// configuration's field reader ends them.
std::vector<std::string> FileLines(const std::string& bytes);

/// Code page 437 text for the sysop's terminal and files: printable ASCII as
/// it is, every other byte as its CP437 glyph in UTF-8.
std::string TerminalText(const std::string& cp437);

}  // namespace vendaric
