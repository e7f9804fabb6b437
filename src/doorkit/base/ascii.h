// Case in the ASCII letters only. Bytes from 0x80 are code page 437 glyphs
// (some of them letters with case of their own, 0x84 and 0x8E among them),
// and the C library's case functions follow the locale, which the sysop's
// tools take from the environment: none of that may decide what a key, a
// setting's word or a file name means, so every case-blind comparison goes
// through here.
#pragma once

#include <string>
#include <string_view>

namespace vendaric {

/// 'a' to 'z' as 'A' to 'Z'; every other byte as it is.
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// 'A' to 'Z' as 'a' to 'z'; every other byte as it is.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// 'A' to 'Z' or 'a' to 'z'.
constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// An ASCII letter or '0' to '9'.
constexpr bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

/// The text with each ASCII letter in upper case.
std::string AsciiUpper(std::string_view text);

/// The text with each ASCII letter in lower case.
std::string AsciiLower(std::string_view text);

/// The same length and the same bytes once ASCII letters are folded.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

/// `text` begins with `prefix`, ASCII letters folded.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace vendaric
