// `vendaric keygen`: a key pair for sealing card numbers. `vendaric seal`:
// the clear cards of an existing log and its side files sealed, each file
// rewritten whole under its lock through a temporary file and a rename.
#include "tools/seal_tools.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <set>

#include "doorkit/base/failure.h"
#include "doorkit/base/path_name.h"
#include "doorkit/base/write_all.h"
#include "ordering/card_answer.h"
#include "ordering/record_layout.h"
#include "ordering/record_reader.h"
#include "tools/log_lines.h"
#include "tools/orders_files.h"
#include "tools/tool_args.h"

namespace vendaric {

namespace {

constexpr ToolUsage kKeygenUsage{kKeygenSynopsis,
    "Makes a key pair for sealing card numbers: the secret key in KEYFILE (mode\n"
    "0600) and the public key in KEYFILE.pub. Neither file is written when either\n"
    "exists. The door needs only KEYFILE.pub (SEAL=KEYFILE.pub in the configuration's\n"
    "head, or --seal); keep KEYFILE off the board machine: only it opens the cards\n"
    "(vendaric orders --key KEYFILE). Exit status: 0 written, 1 a file could not\n"
    "be written or is there already, 2 a mistake on the command line.\n"};

constexpr ToolUsage kSealUsage{kSealSynopsis,
    "Seals every card number the order log (by default the one vendaric.cfg names)\n"
    "and its side files hold in the clear, to the public key of vendaric keygen, as\n"
    "the door seals them with SEAL=: a card's answer line with its verdict, and the\n"
    "line of twelve digits or more a cut record ends in. Cards sealed already and\n"
    "every other byte stay as they are. Each file is rewritten under its lock\n"
    "through a temporary file beside it and a rename, with its mode and owner; a\n"
    "log reached through a link is sealed at its target. Prints how many cards it\n"
    "sealed. Exit status: 0 done, 1 a file could not be sealed, 2 a mistake on the\n"
    "command line or a key that cannot be used.\n"};

// A cut line holding twelve digits or more holds the start of a card.
constexpr std::size_t kCutCardDigits = 12;

std::size_t DigitCount(std::string_view text) {
  std::size_t digits = 0;
  for (char c : text) digits += c >= '0' && c <= '9' ? 1 : 0;
  return digits;
}

// The lines that may hold a clear card, by line number, as the record
// reader marks them (OrderRecord::card_lines): each answer with a card's
// verdict, and the answer a cut record ends in.
using Targets = std::set<std::size_t>;

void FindTargets(const OrderRecord& r, Targets& targets) { targets.insert(r.card_lines.begin(), r.card_lines.end()); }

// The line with its card sealed: a card's line in the clear with its
// verdict, or a cut line of twelve digits or more (a card cut before its
// verdict; a rule glued after it stays after it). Any other line, a sealed
// card among them, as it stands.
std::string SealedLine(const FileLine& line, const SealPublicKey& to) {
  if (const std::optional<CardLine> card = ReadCardLine(line.text)) {
    if (card->Sealed()) return line.text;
    return CardLogLine({card->typed, card->passed}, &to);
  }
  std::string typed = line.text, rest;
  const std::string rule(kOrderRuleLine);
  if (typed.size() > rule.size() && typed.compare(typed.size() - rule.size(), rule.size(), rule) == 0) {
    rest = rule;
    typed.resize(typed.size() - rule.size());
  }
  const std::optional<CardLine> sealed = ReadCardLine(typed);
  if ((sealed && sealed->Sealed()) || DigitCount(typed) < kCutCardDigits) return line.text;
  return SealedCutCardLine(typed, to) + rest;
}

struct SealedFile {
  std::size_t cards = 0;
  std::string error;  ///< "" when the file was sealed (or had nothing to seal)
};

// Copies [from, to) of one descriptor to another.
int CopyRange(int in, int out, off_t from, off_t to) {
  char piece[65536];
  while (from < to) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(to - from, static_cast<off_t>(sizeof piece)));
    const ssize_t got = pread(in, piece, want, from);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 ? EIO : errno;
    if (const int error = WriteAll(out, std::string_view(piece, static_cast<std::size_t>(got))); error != 0) {
      return error;
    }
    from += got;
  }
  return 0;
}

// Writes the file again with its cards sealed, through a temporary file
// beside it renamed over it. `fd` is the file, opened and locked.
SealedFile Rewrite(int fd, const std::string& path, const SealPublicKey& to) {
  SealedFile result;
  struct stat st {};
  if (fstat(fd, &st) != 0) return {0, std::strerror(errno)};
  // A rename gives the name a new file; another name of the old one would
  // keep every card in the clear.
  if (st.st_nlink > 1) {
    return {0, "has " + std::to_string(st.st_nlink) +
                   " names (hard links), and the others would keep its cards in the clear; remove them first"};
  }
  // Which lines hold clear cards, as the record reader sees the file.
  Targets targets;
  {
    OrderRecordStream stream([&targets](OrderRecord&& r) { FindTargets(r, targets); });
    off_t from = 0;
    std::string why;
    if (!FeedRange(fd, from, st.st_size, stream, why)) return {0, why};
    stream.Finish();
  }
  // Each card line's place and its sealed text; a file without one is left
  // as it is, its inode and all.
  struct Sealing {
    off_t start, length;
    std::string text;
  };
  std::vector<Sealing> sealings;
  FileLines lines(fd, st.st_size);
  FileLine line;
  for (std::size_t number = 1; !targets.empty() && lines.Next(line); ++number) {
    if (!targets.count(number) || line.overlong) continue;
    std::string sealed = SealedLine(line, to);
    if (sealed != line.text) sealings.push_back({line.start, line.length, std::move(sealed)});
  }
  if (lines.Failed()) return {0, std::strerror(lines.Error())};
  if (sealings.empty()) return result;
  const std::string temp_name = path + ".sealing.XXXXXX";
  std::string temp = temp_name;
  const int out = mkstemp(temp.data());
  if (out < 0) return {0, FolderOf(path) + ": " + std::strerror(errno)};
  auto fail = [&](int error) {
    close(out);
    unlink(temp.c_str());
    return SealedFile{0, std::strerror(error)};
  };
  off_t copied = 0;
  for (const Sealing& sealing : sealings) {
    if (const int error = CopyRange(fd, out, copied, sealing.start); error != 0) return fail(error);
    if (const int error = WriteAll(out, sealing.text); error != 0) return fail(error);
    copied = sealing.start + sealing.length;
  }
  result.cards = sealings.size();
  if (const int error = CopyRange(fd, out, copied, st.st_size); error != 0) return fail(error);
  // The owner and mode of the file it replaces; then on disk before the rename.
  if (fchown(out, st.st_uid, st.st_gid) != 0) {
    close(out);
    unlink(temp.c_str());
    return {0, "its owner could not be kept (" + std::string(std::strerror(errno)) +
                   "): run vendaric seal as the log's owner or as root"};
  }
  if (fchmod(out, st.st_mode & 07777) != 0) return fail(errno);
  if (fsync(out) != 0) return fail(errno);
  if (close(out) != 0) {
    unlink(temp.c_str());
    return {0, std::strerror(errno)};
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return {0, std::strerror(error)};
  }
  if (const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return result;
}

// One file of records: the log through a link to its target, a side file as
// the tools read it (never through a link); opened, locked as the door locks
// it to append, and sealed.
SealedFile SealFile(const RecordFile& file, const SealPublicKey& to) {
  std::string path = file.path;
  if (file.label.empty()) {
    char resolved[PATH_MAX];
    if (realpath(file.path.c_str(), resolved) == nullptr) return {0, std::strerror(errno)};
    path = resolved;
  }
  std::string why;
  const int fd = OpenRecordFileToRead({path, file.label}, why);
  if (fd < 0) return {0, why};
  int locked;
  do {
    locked = flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  SealedFile result = locked == 0 ? Rewrite(fd, path, to) : SealedFile{0, std::strerror(errno)};
  close(fd);  // lets go of the lock, after the rename
  return result;
}

struct SealCommand {
  std::string key;
  std::string log;
  std::string error;
};

SealCommand ParseSealArgs(const std::vector<std::string>& args) {
  SealCommand c;
  for (std::size_t i = 0; i < args.size() && c.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--key") {
      if (i + 1 < args.size()) c.key = args[++i];
      else c.error = "--key takes the public key file of vendaric keygen";
    } else {
      TakeLogWord(a, c.log, c.error);
    }
  }
  if (c.error.empty() && c.key.empty()) c.error = "no key named: --key KEYFILE.pub";
  return c;
}

}  // namespace

int RunKeygen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(args)) {
    out << kKeygenUsage;
    return 0;
  }
  if (const std::string misuse = MisusedArguments(args, 1, "key file"); !misuse.empty()) {
    err << "vendaric keygen: " << misuse << "\n" << kKeygenUsage;
    return 2;
  }
  const std::string& path = args[0];
  if (const std::string why = WriteKeyFiles(path); !why.empty()) {
    err << "vendaric keygen: " << why << "\n";
    return 1;
  }
  out << "The secret key is in " << path << " (only it opens sealed cards: keep it off the board machine),\n"
      << "the public key in " << path << ".pub (the door's SEAL= key).\n";
  return 0;
}

int RunSeal(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(args)) {
    out << kSealUsage;
    return 0;
  }
  SealCommand c = ParseSealArgs(args);
  if (!c.error.empty()) {
    err << "vendaric seal: " << c.error << "\n" << kSealUsage;
    return 2;
  }
  SealPublicKey to;
  try {
    to = ReadPublicKeyFile(c.key);
  } catch (const DoorFailure& failure) {
    err << "vendaric seal: " << failure.file_note << "\n";
    return 2;
  }
  c.log = GivenOrConfiguredLog(c.log, "vendaric seal", "vendaric seal --key KEYFILE.pub LOG", err);
  if (c.log.empty()) return 2;
  std::size_t total = 0;
  int status = 0;
  for (const RecordFile& file : RecordFiles(c.log)) {
    const SealedFile sealed = SealFile(file, to);
    if (!sealed.error.empty()) {
      err << "vendaric seal: " << file.path << ": " << sealed.error << "; nothing in it was changed\n";
      status = 1;
      continue;
    }
    total += sealed.cards;
    out << file.path << ": " << sealed.cards << (sealed.cards == 1 ? " card" : " cards") << " sealed\n";
  }
  out << total << (total == 1 ? " card" : " cards") << " sealed in all\n";
  return status;
}

}  // namespace vendaric
