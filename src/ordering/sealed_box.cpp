// libsodium's sealed box behind the door's own few calls, and the key files.
#include "ordering/sealed_box.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/small_file.h"
#include "doorkit/base/write_all.h"

namespace vendaric {

namespace {

// Seals text to a public key, opens it with the matching key pair, and keeps such keys in small
// text files. Each public operation that calls the key or sealing functions first passes through
// SodiumReady. Key files travel one path out, from raw bytes through base64 to a file created as
// new, and the same path back through KeyBytesOf, which yields raw bytes whose length tells the
// two kinds apart. Failures surface as exceptions, an empty optional or a non-empty message,
// depending on the call.
static_assert(crypto_box_SEALBYTES == kSealOverheadBytes);
// The key arrays go to libsodium as bare pointers, so a size mismatch would overrun them; the
// build stops instead.
static_assert(crypto_box_PUBLICKEYBYTES == kSealKeyBytes && crypto_box_SECRETKEYBYTES == kSealKeyBytes);

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;
// A key file is a comment line and one line of base64: far below this.
constexpr std::size_t kLongestKeyFile = 4096;

// libsodium is made ready once; it fails only where the system gives it no
// random source, and nothing may be sealed then.
void SodiumReady() {
  // A function-local static runs sodium_init on the first call only and keeps its result. A
  // negative result is failure; 1 merely means it was already initialised.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("libsodium could not be started: no random source");
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string KeyText(std::string_view comment, std::string_view key) {
  return std::string(comment) + "\n" + ToBase64(key) + "\n";
}

// The view owns nothing, so the key must outlive it.
std::string_view AsText(const SealKeyBytes& key) {
  return {reinterpret_cast<const char*>(key.data()), key.size()};
}

// Creates the file as new, 0600, never through a link, and writes it whole.
// "" or the system's words.
std::string WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  // The first error wins: fsync runs only after a full write, and close always runs but reports
  // only when nothing failed earlier.
  int error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0) return "";
  // O_EXCL means this call created the file, so removing a partial one cannot delete an older key.
  // The error was saved earlier because unlink may change errno.
  unlink(path.c_str());
  return std::strerror(error);
}

[[noreturn]] void NotAKey(const std::string& path, const std::string& why) {
  DoorFailure failure{kErrPathAccess};
  failure.file_note = path + ": " + why;
  throw failure;
}

// The one line of a key file that is not a comment, decoded.
std::string KeyBytesOf(const std::string& path, std::string_view what) {
  std::string text;
  OnFile(path, [&] { text = ReadSmallFile(path, kLongestKeyFile); });
  std::optional<std::string> key;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The last line may lack its newline; at then lands past the end and stops the loop.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Tested after trimming, so an indented '#' still marks a comment.
    if (line.empty() || line.front() == '#') continue;
    if (key) NotAKey(path, "not a " + std::string(what) + " file: more than one line besides its comments");
    key = FromBase64(line);
    if (!key) NotAKey(path, "not a " + std::string(what) + " file: its key line is not base64");
  }
  if (!key) NotAKey(path, "not a " + std::string(what) + " file: it holds no key line");
  return *key;
}

}  // namespace

SealKeyPair MakeSealKeyPair() {
  SodiumReady();
  SealKeyPair keys;
  crypto_box_keypair(keys.public_key.data(), keys.secret_key.data());
  return keys;
}

SealKeyPair SealKeyPairOf(const SealKeyBytes& secret_key) {
  SodiumReady();
  SealKeyPair keys;
  keys.secret_key = secret_key;
  // Multiplying the curve's base point by the secret key gives the public key, so the secret alone
  // is enough to rebuild the pair.
  crypto_scalarmult_base(keys.public_key.data(), keys.secret_key.data());
  return keys;
}

std::string Seal(std::string_view text, const SealPublicKey& to) {
  SodiumReady();
  std::string sealed(text.size() + kSealOverheadBytes, '\0');
  if (crypto_box_seal(reinterpret_cast<unsigned char*>(sealed.data()), Bytes(text), text.size(), to.key.data()) != 0) {
    throw std::runtime_error("libsodium could not seal");
  }
  return sealed;
}

std::optional<std::string> OpenSeal(std::string_view sealed, const SealKeyPair& keys) {
  SodiumReady();
  // Without this check the unsigned subtraction below would wrap to a huge size. Exactly 48 bytes
  // can still be a valid seal, of an empty text.
  if (sealed.size() < kSealOverheadBytes) return std::nullopt;
  std::string text(sealed.size() - kSealOverheadBytes, '\0');
  if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(text.data()), Bytes(sealed), sealed.size(),
                           keys.public_key.data(), keys.secret_key.data()) != 0) {
    return std::nullopt;
  }
  return text;
}

std::string ToBase64(std::string_view bytes) {
  // The macro counts the terminating NUL: 32 key bytes need 45 here and leave 44 characters.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kBase64), '\0');
  sodium_bin2base64(text.data(), text.size(), Bytes(bytes), bytes.size(), kBase64);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
  // Room for every full group of four plus a spare group: 44 characters give 36 bytes, enough for
  // a 32-byte key. The real length is set after decoding.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are ignored, so a blank inside the text is refused. Given an end pointer, the
  // decoder may stop early and still succeed, hence the comparison with the text's end.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, kBase64) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::string WriteKeyFiles(const std::string& path) {
  const std::string public_path = path + ".pub";
  for (const std::string& name : {path, public_path}) {
    // Both names are checked before either file is made; O_EXCL in WriteNewFile still refuses one
    // that appears in between.
    if (access(name.c_str(), F_OK) == 0 || errno != ENOENT) {
      return name + ": already there; a key file is never written over";
    }
  }
  SealKeyPair keys = MakeSealKeyPair();
  std::string secret(AsText(keys.secret_key));
  // The file holds 64 bytes, secret half first; ReadSecretKeyFile relies on that order.
  secret += AsText(keys.public_key);
  std::string secret_text = KeyText(kSecretKeyComment, secret);
  sodium_memzero(secret.data(), secret.size());
  sodium_memzero(keys.secret_key.data(), keys.secret_key.size());
  const std::string why_secret = WriteNewFile(path, secret_text);
  // Wiped before the result is looked at, so the early return is covered too. Unlike a plain
  // memset, sodium_memzero is not optimised away.
  sodium_memzero(secret_text.data(), secret_text.size());
  if (!why_secret.empty()) return path + ": " + why_secret;
  if (const std::string why = WriteNewFile(public_path, KeyText(kPublicKeyComment, AsText(keys.public_key)));
      !why.empty()) {
    // A secret key without its .pub would block the next attempt at the same path, so both go.
    unlink(path.c_str());
    return public_path + ": " + why;
  }
  return "";
}

SealPublicKey ReadPublicKeyFile(const std::string& path) {
  const std::string bytes = KeyBytesOf(path, "public key");
  // Length alone identifies the wrong kind of file: 64 bytes is a secret key with its public half,
  // 32 a public key.
  if (bytes.size() == 2 * kSealKeyBytes) {
    NotAKey(path, "a secret key file, not a public key: the door needs only the .pub file");
  }
  if (bytes.size() != kSealKeyBytes) {
    NotAKey(path, "not a public key file: its key is " + std::to_string(bytes.size()) + " bytes, not " +
                      std::to_string(kSealKeyBytes));
  }
  SealPublicKey key;
  std::memcpy(key.key.data(), bytes.data(), kSealKeyBytes);
  return key;
}

SealKeyPair ReadSecretKeyFile(const std::string& path) {
  std::string bytes = KeyBytesOf(path, "secret key");
  if (bytes.size() == kSealKeyBytes) {
    NotAKey(path, "a public key file, which cannot open sealed cards: give the secret key file");
  }
  if (bytes.size() != 2 * kSealKeyBytes) {
    NotAKey(path, "not a secret key file: its key is " + std::to_string(bytes.size()) + " bytes, not " +
                      std::to_string(2 * kSealKeyBytes));
  }
  SealKeyBytes secret{};
  std::memcpy(secret.data(), bytes.data(), kSealKeyBytes);
  SealKeyPair keys = SealKeyPairOf(secret);
  // The stored public half must equal the one derived from the secret half, which catches mixed or
  // damaged keys.
  const bool matches = std::memcmp(keys.public_key.data(), bytes.data() + kSealKeyBytes, kSealKeyBytes) == 0;
  // The comparison is already done, and NotAKey throws, so the wiping has to come before it.
  sodium_memzero(bytes.data(), bytes.size());
  sodium_memzero(secret.data(), secret.size());
  if (!matches) NotAKey(path, "not a secret key file: its public key does not belong to its secret key");
  return keys;
}

}  // namespace vendaric
