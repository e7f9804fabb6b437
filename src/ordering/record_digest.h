// SHA-256 (FIPS 180-4), for the identity of an order record: a digest that a
// tool which remembers what it printed can keep, and that a caller who types
// an order cannot make equal to another record's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendaric {

class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  /// The digest as 64 lower-case hex digits. The state is spent: add nothing after.
  std::string Hex();

 private:
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> h_;
  unsigned char pending_[64];
  std::size_t pending_size_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace vendaric
