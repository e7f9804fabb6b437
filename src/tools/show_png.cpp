// The picture goes through a temporary file beside it, which is how libansilove reads.
#include "tools/show_png.h"

#include "tools/screen_picture.h"

#include <ansilove.h>
#include <unistd.h>

#include <cstdlib>  // mkstemp
#include <cstring>
#include <string>

namespace vendaric {

namespace {

// A temporary file holding the bytes beside `beside` (where the picture goes,
// so a folder that takes the picture takes it too), removed when this goes.
class TempBytes {
 public:
  TempBytes(std::string_view bytes, const std::string& beside) {
    path_ = beside + ".ansi-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) {
      path_.clear();
      return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ok_ = done == bytes.size();
    ::close(fd);
  }
  ~TempBytes() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempBytes(const TempBytes&) = delete;
  TempBytes& operator=(const TempBytes&) = delete;
  bool Ok() const { return ok_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
};

}  // namespace

std::string WriteScreenPng(std::string_view cp437_bytes, const std::string& path) {
  // The screen as the caller's terminal holds it, in the plain form the renderer reads.
  ScreenPicture picture(kPngRows);
  picture.Feed(cp437_bytes);
  TempBytes source(picture.PlainAnsi(), path);
  if (!source.Ok()) return std::strerror(errno);
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (ansilove_init(&ctx, &options) != 0) return "libansilove did not start";
  options.font = ANSILOVE_FONT_CP437;
  options.bits = kPngCellWidth;
  options.columns = 80;
  std::string error;
  if (ansilove_loadfile(&ctx, source.Path().c_str()) != 0 || ansilove_ansi(&ctx, &options) != 0 ||
      ansilove_savefile(&ctx, path.c_str()) != 0) {
    error = ansilove_error(&ctx);
  }
  ansilove_clean(&ctx);
  return error;
}

}  // namespace vendaric
