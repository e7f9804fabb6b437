// SHA-256 (FIPS 180-4), for the identity of an order record: a digest that a
// tool which remembers what it printed can keep, and that a caller who types
// an order cannot make equal to another record's. Computed by libsodium, which
// the door links already for the sealed box; its state is kept here as bytes
// so that this header needs no sodium.h (its include path is the core's own).
#pragma once

#include <array>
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
  // libsodium's crypto_hash_sha256_state (its size and alignment are checked
  // where the functions are called).
  alignas(8) std::array<unsigned char, 104> state_;
};

}  // namespace vendaric
