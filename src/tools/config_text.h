// What a text of the configuration looks like to the sysop's tools: a file
// name, a title, a switch, a separator's rule (the door's own shapes, from
// startup/field_shift.h), UTF-8 rather than code page 437.
#pragma once

#include <string>
#include <vector>

#include "doorkit/base/cp437.h"  // TerminalText, for the tools that show configuration texts
#include "startup/field_shift.h"

namespace vendaric {

/// Starts with the bytes EF BB BF.
bool HasByteOrderMark(const std::string& bytes);
/// "UTF-16 (little-endian)", "UTF-32 (big-endian)" and so on, with ", with a
/// byte-order mark" when it starts with one, for a file saved in UTF-16 or
/// UTF-32 (its byte-order mark, or NUL bytes in the places those encodings
/// give ASCII text); "" for any other file.
std::string WideEncoding(const std::string& bytes);
/// Holds bytes above 127, and every one of them is part of a well-formed UTF-8
/// sequence: text saved in UTF-8 rather than code page 437.
bool IsUtf8Text(const std::string& text);

/// A text read as code page 437 that looks like Windows-1252 or Latin-1
/// letters instead: a byte from 0xC0 to 0xFF (letters there, box-drawing and
/// Greek in code page 437) next to a lower-case ASCII letter, with no
/// box-drawing byte beside it ("Caf\xE9" for "Café"). Code page 437's own
/// letters in that range (0xE1 the sharp s, 0xE6 the micro sign) never count.
bool LooksLikeLatin1(const std::string& cp437);
/// The text read as Latin-1, in UTF-8: what the sysop meant ("Café Élan").
std::string Latin1Reading(const std::string& text);

/// The file's lines, each ended by CR LF, LF or a lone CR as the
/// configuration's field reader ends them.
std::vector<std::string> FileLines(const std::string& bytes);

}  // namespace vendaric
