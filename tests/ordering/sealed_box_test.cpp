// Sealing through libsodium with known keys, a wrong key and a changed seal,
// and the key files `vendaric keygen` writes and the door and tools read.
#include "ordering/sealed_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "doorkit/base/failure.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// Turns hex digits into a key, two digits a byte. The key's size drives the loop, not the text's
// length, so the text must hold two digits for every byte of the key.
SealKeyBytes FromHex(const char* hex) {
  SealKeyBytes key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    unsigned value = 0;
    // The width in %2x stops each read after two digits: "77076d" gives 0x77, 0x07 and 0x6d in
    // three rounds. The format stores an unsigned int, hence the detour through value.
    std::sscanf(hex + 2 * i, "%2x", &value);
    key[i] = static_cast<unsigned char>(value);
  }
  return key;
}

// Alice's key pair of RFC 7748 (section 6.1): the public key is X25519's
// base point times the secret one.
const SealKeyBytes kAliceSecret = FromHex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb");
const SealKeyBytes kAlicePublic = FromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
// Bob's secret key of the same section.
const SealKeyBytes kBobSecret = FromHex("5dafade0eaed6963904de9d7bc9a6208e7f665b912b9747ce6c2049c571ebee6");

TEST(SealedBox, TheKeyPairOfAKnownSecretKeyIsX25519s) {
  // Checked against a published pair because a round trip alone would also pass with a wrong
  // derivation used on both sides.
  EXPECT_EQ(SealKeyPairOf(kAliceSecret).public_key, kAlicePublic);
}

TEST(SealedBox, ASealOpensWithItsKeyPairOnlyAndNeverTwiceTheSame) {
  const SealKeyPair alice = SealKeyPairOf(kAliceSecret);
  const std::string card = "4111 1111 1111 1111";
  const std::string sealed = Seal(card, {alice.public_key});
  // The overhead is the same for any text, so a sealed card's length still tells the card's
  // length.
  EXPECT_EQ(sealed.size(), card.size() + kSealOverheadBytes);
  EXPECT_EQ(sealed.find(card), std::string::npos);
  EXPECT_EQ(OpenSeal(sealed, alice), card);
  // A fresh one-time key for every seal: the same card never seals alike.
  EXPECT_NE(Seal(card, {alice.public_key}), sealed);
  // A well-formed but foreign key pair gives an empty optional, neither an exception nor garbled
  // text.
  EXPECT_EQ(OpenSeal(sealed, SealKeyPairOf(kBobSecret)), std::nullopt);
  EXPECT_EQ(OpenSeal(sealed, MakeSealKeyPair()), std::nullopt);
  // An empty text is a valid message: its seal opens to an empty string, which is not the same as
  // std::nullopt, the sign of failure.
  EXPECT_EQ(OpenSeal(Seal("", {alice.public_key}), alice), "");
}

TEST(SealedBox, ASealMadeEarlierStillOpens) {
  // Sealed once to Alice's public key; a log sealed then must open now.
  const auto sealed = FromBase64(
      "2wKkihhYP8G1b8wprxDyDsXA0Zc2Cc+eTtR1MP+X4TIGbEaqQZZpsP3Bx0/9pehLgt/XMhEvQO5fQd9nXbQQmhgw2Q==");
  ASSERT_TRUE(sealed);
  // Sealing and opening could change together and still agree with each other; this fixed seal
  // fails as soon as the format or the key derivation moves.
  EXPECT_EQ(OpenSeal(*sealed, SealKeyPairOf(kAliceSecret)), "4111 1111 1111 1111");
}

TEST(SealedBox, AnyChangedByteOrACutSealDoesNotOpen) {
  const SealKeyPair alice = SealKeyPairOf(kAliceSecret);
  const std::string sealed = Seal("5555555555554444", {alice.public_key});
  // Flips the lowest bit of one byte at a time, so every position in the seal is shown to be
  // covered by the check.
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    std::string changed = sealed;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    EXPECT_EQ(OpenSeal(changed, alice), std::nullopt) << "byte " << i;
  }
  // Runs from no bytes at all to one short of the whole, and so includes lengths below
  // kSealOverheadBytes, which leave no room for a message.
  for (std::size_t size = 0; size < sealed.size(); ++size) {
    EXPECT_EQ(OpenSeal(sealed.substr(0, size), alice), std::nullopt) << size << " bytes";
  }
}

TEST(SealedBox, Base64RoundTripsAndRefusesWhatIsNotBase64) {
  // The lengths 0, 1, 3 and 97 cover texts with and without padding. The three-byte string gives
  // its length because its first byte is zero and would otherwise end it.
  for (const std::string& bytes : {std::string(), std::string("a"), std::string("\0\xff\x80", 3), std::string(97, 'x')}) {
    EXPECT_EQ(FromBase64(ToBase64(bytes)), bytes);
  }
  // The bits of FB FF split into 62, 63 and 60, which are + / and 8 in the standard alphabet; the
  // URL alphabet would differ in the first two.
  EXPECT_EQ(ToBase64("\xfb\xff"), "+/8=");
  // Whitespace is refused too, even one line end at the close, so a caller must trim a line before
  // decoding it.
  for (const char* text : {"abc", "ab$=", "QUJD QUJD", "QUJD\n"}) EXPECT_EQ(FromBase64(text), std::nullopt) << text;
}

TEST(SealKeyFiles, KeygenWritesAPrivateSecretFileAndAPublicOneThatBelongTogether) {
  TempFolder dir;
  const std::string path = dir.File("shop.key");
  ASSERT_EQ(WriteKeyFiles(path), "");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type but keeps the set-id and sticky bits, so the mode must be exactly
  // read and write for the owner.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  for (const auto& [name, comment] : {std::pair{path, kSecretKeyComment}, std::pair{path + ".pub", kPublicKeyComment}}) {
    const std::string text = ReadFileBytes(name);
    // Searching backwards from position 0 can only match at the start, so the comment must be the
    // file's first line.
    EXPECT_EQ(text.rfind(std::string(comment) + "\n", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
  }
  const SealKeyPair keys = ReadSecretKeyFile(path);
  const SealPublicKey to = ReadPublicKeyFile(path + ".pub");
  EXPECT_EQ(to.key, keys.public_key);
  EXPECT_EQ(OpenSeal(Seal("4111111111111111", to), keys), "4111111111111111");
  // A second pair is another pair.
  ASSERT_EQ(WriteKeyFiles(dir.File("other.key")), "");
  EXPECT_NE(ReadPublicKeyFile(dir.File("other.key.pub")).key, to.key);
}

TEST(SealKeyFiles, KeygenWritesNothingWhenEitherFileIsThere) {
  // Whichever file of the pair stands in the way, it must keep its contents and the other must not
  // appear, or a half pair would be left behind.
  for (const char* standing : {"shop.key", "shop.key.pub"}) {
    SCOPED_TRACE(standing);
    TempFolder dir;
    dir.Write(standing, "mine\n");
    const std::string why = WriteKeyFiles(dir.File("shop.key"));
    EXPECT_NE(why.find(dir.File(standing) + ": already there"), std::string::npos) << why;
    EXPECT_EQ(dir.Read(standing), "mine\n");
    const std::string other = std::string(standing) == "shop.key" ? "shop.key.pub" : "shop.key";
    EXPECT_EQ(ReadFileBytes(dir.File(other)), "") << other << " was written";
  }
  // A dangling link under the name is a file that is there.
  TempFolder dir;
  // A check that follows links would take this name for free, and a plain create would then write
  // through the link to the file it points to.
  ASSERT_EQ(symlink(dir.File("gone").c_str(), dir.File("shop.key.pub").c_str()), 0);
  EXPECT_NE(WriteKeyFiles(dir.File("shop.key")), "");
  EXPECT_EQ(ReadFileBytes(dir.File("gone")), "");
}

struct KeyFileCase {
  const char* what;
  std::string contents;  ///< "" no file at all
  bool as_public;        ///< read as the door's public key, else as the secret one
  // In the table below, 53 goes with a file that is not there and 75 with one that is there but
  // holds no usable key.
  int error_number;
  const char* said;
};

std::string Line(const std::string& bytes) { return ToBase64(bytes) + "\n"; }

// Length tells the kinds apart: 32 bytes are a public key, 64 a secret key followed by its public
// half. The last case has the right length, so only comparing that half with the one its secret
// key yields can refuse it.
const KeyFileCase kBadKeyFiles[] = {
    {"no file", "", true, 53, "No such file"},
    {"no file, secret", "", false, 53, "No such file"},
    {"only a comment", "# a key\n", true, 75, "holds no key line"},
    {"not base64", "# a key\nnot*base64\n", true, 75, "not base64"},
    {"two key lines", "# a key\n" + Line(std::string(32, 'k')) + Line(std::string(32, 'k')), true, 75,
     "more than one line"},
    {"a short key", "# a key\n" + Line(std::string(31, 'k')), true, 75, "31 bytes, not 32"},
    {"the secret file given as the public one", "# s\n" + Line(std::string(64, 'k')), true, 75,
     "a secret key file, not a public key"},
    {"the public file given as the secret one", "# p\n" + Line(std::string(32, 'k')), false, 75,
     "a public key file, which cannot open"},
    {"a secret key whose public half is another's", "# s\n" + Line(std::string(64, 'k')), false, 75,
     "does not belong to its secret key"},
};

class BadKeyFile : public ::testing::TestWithParam<KeyFileCase> {};

TEST_P(BadKeyFile, IsRefusedWithItsNumberAndTheFileNamed) {
  const KeyFileCase& c = GetParam();
  TempFolder dir;
  const std::string path = dir.File("seal.key");
  // Empty contents leave the file unwritten, which makes the two "no file" cases.
  if (!c.contents.empty()) dir.Write("seal.key", c.contents);
  try {
    if (c.as_public) ReadPublicKeyFile(path);
    else ReadSecretKeyFile(path);
    FAIL() << "read as a key";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.error_number, c.error_number);
    // The note must open with the path, so that whoever reads it knows which key file to look at.
    EXPECT_EQ(failure.file_note.rfind(path + ": ", 0), 0u) << failure.file_note;
    EXPECT_NE(failure.file_note.find(c.said), std::string::npos) << failure.file_note;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadKeyFile, ::testing::ValuesIn(kBadKeyFiles),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(SealKeyFiles, AKeyFileWithCrLfAndBlankLinesStillReads) {
  TempFolder dir;
  const SealKeyPair alice = SealKeyPairOf(kAliceSecret);
  const std::string key(alice.public_key.begin(), alice.public_key.end());
  // Spaces around the key, CR LF ends and blank lines must all be dropped before decoding, as
  // FromBase64 refuses whitespace.
  dir.Write("k.pub", "# copied through a mail program\r\n\r\n  " + ToBase64(key) + " \r\n\r\n");
  EXPECT_EQ(ReadPublicKeyFile(dir.File("k.pub")).key, alice.public_key);
  // A folder can be opened for reading on Linux and fails only at the read, so that step must end
  // in a DoorFailure as well.
  ASSERT_EQ(mkdir(dir.File("folder.pub").c_str(), 0700), 0);
  EXPECT_THROW(ReadPublicKeyFile(dir.File("folder.pub")), DoorFailure);
}

}  // namespace
}  // namespace vendaric
