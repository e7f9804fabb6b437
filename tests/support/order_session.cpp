// Whole-file reads and writes for the ordering tests.
#include "support/order_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vendaric {

// Reads and writes whole files in binary mode, so CR LF pairs stay as they are, and turns free
// text into test case names. A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string CaseName(std::size_t index, const std::string& what) {
  // The index keeps names distinct when different texts reduce to the same characters: 3 and "CR
  // LF" give n3_CR_LF.
  std::string name = "n" + std::to_string(index) + "_";
  for (char c : what) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += keep ? c : '_';
  }
  return name;
}

}  // namespace vendaric
