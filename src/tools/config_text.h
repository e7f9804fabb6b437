// What a text of the configuration looks like to the sysop's tools: a file
// name, a title, a switch, a separator's rule, UTF-8 rather than code page 437.
#pragma once

#include <string>
#include <vector>

#include "doorkit/base/cp437.h"  // TerminalText, for the tools that show configuration texts

namespace vendaric {

/// An optional sign and one or more digits, nothing else.
bool IsWholeNumberText(const std::string& text);
/// No blanks, and a folder in it or an extension at its end ("items/a.txt", "a.ans").
bool LooksLikeFileName(const std::string& text);
/// Starts with a rule of three dashes, equals signs or asterisks ("----- Items -----").
bool LooksLikeRule(const std::string& text);
/// "0" or "1".
bool LooksLikeSwitch(const std::string& text);
/// A text with blanks and without a folder or an extension, or a rule: not a file name.
bool LooksLikeTitle(const std::string& text);
std::string UpperText(std::string text);

/// Starts with the bytes EF BB BF.
bool HasByteOrderMark(const std::string& bytes);
/// Holds bytes above 127, and every one of them is part of a well-formed UTF-8
/// sequence: text saved in UTF-8 rather than code page 437.
bool IsUtf8Text(const std::string& text);

/// The file's lines, each ended by CR LF, LF or a lone CR as the
/// configuration's field reader ends them.
std::vector<std::string> FileLines(const std::string& bytes);

}  // namespace vendaric
