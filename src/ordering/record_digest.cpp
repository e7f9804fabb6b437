// SHA-256 over bytes given in pieces of any size, by libsodium.
#include "ordering/record_digest.h"

#include <sodium.h>

namespace vendaric {

namespace {

// Hashes bytes through libsodium, in a state held as plain bytes: the constructor starts it, each
// Add extends it and Hex finishes it. The asserts stop the build should libsodium's state outgrow
// those bytes.
static_assert(sizeof(crypto_hash_sha256_state) <= sizeof(std::array<unsigned char, 104>));
static_assert(alignof(crypto_hash_sha256_state) <= 8);

crypto_hash_sha256_state* State(std::array<unsigned char, 104>& bytes) {
  return reinterpret_cast<crypto_hash_sha256_state*>(bytes.data());
}

}  // namespace

Sha256::Sha256() { crypto_hash_sha256_init(State(state_)); }

void Sha256::Add(std::string_view bytes) {
  crypto_hash_sha256_update(State(state_), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Sha256::Hex() {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(State(state_), digest);
  // Two digits for each byte, and one place for the NUL that sodium_bin2hex writes.
  char hex[2 * crypto_hash_sha256_BYTES + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace vendaric
