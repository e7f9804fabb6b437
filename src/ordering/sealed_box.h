// Sealing card numbers to the sysop's public key: libsodium's sealed box
// (X25519 and XSalsa20-Poly1305, a fresh key pair for every seal), so the
// door can seal but never open what it wrote, and the key files that
// `vendaric keygen` writes and the door and the tools read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vendaric {

/// The bytes of an X25519 key.
inline constexpr std::size_t kSealKeyBytes = 32;
/// What a seal adds to the sealed text: the one-time public key and the MAC.
inline constexpr std::size_t kSealOverheadBytes = 48;

using SealKeyBytes = std::array<unsigned char, kSealKeyBytes>;

/// What sealing needs: the sysop's public key.
struct SealPublicKey {
  SealKeyBytes key{};
};

/// What opening needs: the secret key and the public key it belongs to.
struct SealKeyPair {
  SealKeyBytes public_key{};
  SealKeyBytes secret_key{};
};

/// A new key pair from the system's random source.
SealKeyPair MakeSealKeyPair();
/// The key pair of a known secret key (its public key worked out from it).
SealKeyPair SealKeyPairOf(const SealKeyBytes& secret_key);

/// The text sealed to the key: kSealOverheadBytes more bytes than the text.
std::string Seal(std::string_view text, const SealPublicKey& to);
/// The text again, or nothing when the seal is not one made for this key
/// pair or has been changed in any byte.
std::optional<std::string> OpenSeal(std::string_view sealed, const SealKeyPair& keys);

/// Bytes as base64 (the original alphabet, padded) and back; nothing for a
/// text that is not base64.
std::string ToBase64(std::string_view bytes);
std::optional<std::string> FromBase64(std::string_view text);

/// The comment line that opens each key file.
inline constexpr std::string_view kSecretKeyComment =
    "# vendaric sealing secret key: opens the card numbers sealed to its .pub; keep it off the board machine";
inline constexpr std::string_view kPublicKeyComment =
    "# vendaric sealing public key: the door seals card numbers to it (SEAL= in the configuration's head)";

/// Writes a new key pair: the secret key (with its public key) to `path`,
/// created exclusively with mode 0600, and the public key to `path`.pub.
/// Neither file is written when either exists. "" when both are written;
/// otherwise what went wrong, naming the file.
std::string WriteKeyFiles(const std::string& path);

/// A key file read back: comment lines ('#') and blank lines are skipped, the
/// one other line is the key in base64. A file that cannot be read, or that
/// holds no key of that kind, throws DoorFailure: the error number of the
/// system's answer (53 missing, 70 refused, ...) or 75 for a file that holds
/// no such key, its note naming the file and why in the sysop's words.
SealPublicKey ReadPublicKeyFile(const std::string& path);
SealKeyPair ReadSecretKeyFile(const std::string& path);

}  // namespace vendaric
