// The one reader of small files: what it reads, and everything under a file's
// name that it refuses at once instead of blocking or growing without bound.
#include "doorkit/base/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "doorkit/base/failure.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// The error number the read ends with, or 0 when it read.
int ErrorReading(const std::string& path, std::size_t limit = kMaxSmallFileBytes) {
  try {
    ReadSmallFile(path, limit);
    return 0;
  } catch (const DoorFailure& failure) {
    return failure.error_number;
  }
}

TEST(SmallFile, APlainFileReadsByteForByte) {
  TempFolder folder;
  std::string bytes = "line 1\r\nline 2\n\x1A\xCD\xFF";
  bytes.push_back('\0');
  bytes += std::string(100000, 'x');  // more than one read's worth
  EXPECT_EQ(ReadSmallFile(folder.Write("a.txt", bytes)), bytes);
  EXPECT_EQ(ReadSmallFile(folder.Write("empty.txt", "")), "");
  // A link to a plain file is that file.
  ASSERT_EQ(::symlink(folder.File("a.txt").c_str(), folder.File("link.txt").c_str()), 0);
  EXPECT_EQ(ReadSmallFile(folder.File("link.txt")), bytes);
}

TEST(SmallFile, WhatIsNotAPlainFileIsRefusedAtOnce) {
  TempFolder folder;
  folder.Write("plain", "x");
  ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);  // no writer: a read would block
  ASSERT_EQ(::symlink("/dev/zero", folder.File("zero").c_str()), 0);
  ASSERT_EQ(::symlink(folder.File("nowhere").c_str(), folder.File("dangling").c_str()), 0);
  const struct {
    const char* what;
    std::string path;
    int error;
  } cases[] = {
      {"missing", folder.File("nowhere"), 53},
      {"in a missing folder", folder.File("none/x"), 53},
      {"below a plain file", folder.File("plain/x"), 76},
      {"no name at all", "", 53},
      {"a dangling link", folder.File("dangling"), 53},
      {"a folder", folder.Path(), 75},
      {"a FIFO", folder.File("fifo"), 75},
      {"a link to /dev/zero", folder.File("zero"), 75},
      {"the null device", "/dev/null", 75},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorReading(c.path), c.error) << c.what;
}

TEST(SmallFile, AFileAboveTheLimitIsRefusedWithoutBeingRead) {
  TempFolder folder;
  EXPECT_EQ(ErrorReading(folder.Write("ten", "0123456789"), 10), 0);
  EXPECT_EQ(ErrorReading(folder.Write("eleven", "0123456789A"), 10), 75);
  // A sparse file of 3 GiB: refused by its size, its bytes are never read.
  const std::string huge = folder.Write("huge", "");
  ASSERT_EQ(::truncate(huge.c_str(), 3LL << 30), 0);
  EXPECT_EQ(ErrorReading(huge), 75);
  // A file that says it is empty but is not (as the kernel's own files do)
  // is cut off by the read itself.
  EXPECT_EQ(ErrorReading("/proc/self/status", 16), 75);
  EXPECT_EQ(ErrorReading("/proc/self/status"), 0);
}

}  // namespace
}  // namespace vendaric
