// A path's folder and last name, in the three forms the door and the tools
// use: the folder to open, the folder to put a name after, the name itself.
#include "doorkit/base/path_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vendaric {
namespace {

struct PathCase {
  std::string path, folder, prefix, base;
};

TEST(PathName, CutsEveryShapeOfName) {
  const PathCase cases[] = {
      {"orders.log", ".", "", "orders.log"},
      {"/orders.log", "/", "/", "orders.log"},
      {"logs/orders.log", "logs", "logs/", "orders.log"},
      {"/var/shop/logs/orders.log", "/var/shop/logs", "/var/shop/logs/", "orders.log"},
      {"./orders.log", ".", "./", "orders.log"},
      {"logs//orders.log", "logs/", "logs//", "orders.log"},
      {"logs/", "logs", "logs/", ""},
      {"/", "/", "/", ""},
      {"", ".", "", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(FolderPrefix(c.path), c.prefix);
    EXPECT_EQ(BaseName(c.path), c.base);
  }
}

// The prefix and the base name put back together give the name again, which
// is what a name resolved beside a file relies on.
TEST(PathName, PrefixAndBaseNameMakeThePathAgain) {
  for (const char* path : {"a", "a/b", "/a/b/c", "a/", "//a"}) {
    EXPECT_EQ(FolderPrefix(path) + std::string(BaseName(path)), path);
  }
}

}  // namespace
}  // namespace vendaric
