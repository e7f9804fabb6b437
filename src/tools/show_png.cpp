// libansilove reads its ANSI from a file: a private temporary one in the
// temporary folder. The picture it renders is taken from its memory, so the
// tool itself writes it and sees every failure to. The library (with the dozens of image libraries under it) is loaded only
// when a picture is asked for, so a door serving a caller never maps it: it
// would cost every node about a mebibyte of memory it cannot share.
#include "tools/show_png.h"

#include "doorkit/base/write_all.h"
#include "tools/screen_picture.h"

#include <ansilove.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>  // mkstemps, getenv
#include <cstring>
#include <string>

namespace vendaric {

namespace {

// The temporary folder: TMPDIR when it names one, else /tmp.
std::string TemporaryFolder() {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && *named != '\0' ? named : "/tmp";
}

// A private temporary file holding the bytes, removed when this goes.
class TempBytes {
 public:
  explicit TempBytes(std::string_view bytes) {
    path_ = TemporaryFolder() + "/vendaric-show-XXXXXX.ans";
    const int fd = ::mkstemps(path_.data(), 4);
    if (fd < 0) {
      path_.clear();
      return;
    }
    ok_ = WriteAll(fd, bytes) == 0;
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

// The library's entry points, looked up when the library is loaded.
class Ansilove {
 public:
  Ansilove() : handle_(::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    ok_ = Find(init, "ansilove_init") && Find(loadfile, "ansilove_loadfile") &&
          Find(ansi, "ansilove_ansi") && Find(savefile, "ansilove_savefile") &&
          Find(error, "ansilove_error") && Find(clean, "ansilove_clean");
  }
  ~Ansilove() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  Ansilove(const Ansilove&) = delete;
  Ansilove& operator=(const Ansilove&) = delete;

  /// "" when every entry point was found, else why the library cannot serve.
  std::string Problem() const {
    if (ok_) return "";
    return std::string("the picture library ") + kLibrary + " cannot be loaded" +
           (handle_ == nullptr ? std::string(": ") + ::dlerror() : std::string(" whole"));
  }

  decltype(&::ansilove_init) init = nullptr;
  decltype(&::ansilove_loadfile) loadfile = nullptr;
  decltype(&::ansilove_ansi) ansi = nullptr;
  decltype(&::ansilove_savefile) savefile = nullptr;
  decltype(&::ansilove_error) error = nullptr;
  decltype(&::ansilove_clean) clean = nullptr;

 private:
  static constexpr const char* kLibrary = "libansilove.so.1";

  template <typename Function>
  bool Find(Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(handle_, name));
    return function != nullptr;
  }

  void* handle_;
  bool ok_ = false;
};

}  // namespace

std::string RenderScreenPng(std::string_view cp437_bytes, std::string& png) {
  // The screen as the caller's terminal holds it, in the plain form the renderer reads.
  ScreenPicture picture(kPngRows);
  picture.Feed(cp437_bytes);
  TempBytes source(picture.PlainAnsi());
  if (!source.Ok()) return "a temporary file in " + TemporaryFolder() + ": " + std::strerror(errno);
  const Ansilove library;
  if (const std::string problem = library.Problem(); !problem.empty()) return problem;
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (library.init(&ctx, &options) != 0) return "libansilove did not start";
  options.font = ANSILOVE_FONT_CP437;
  options.bits = kPngCellWidth;
  options.columns = kPngCols;
  std::string error;
  if (library.loadfile(&ctx, source.Path().c_str()) != 0 || library.ansi(&ctx, &options) != 0) {
    error = library.error(&ctx);
  } else if (ctx.png.buffer == nullptr || ctx.png.length <= 0) {
    error = "libansilove rendered no picture";
  } else {
    png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<std::size_t>(ctx.png.length));
  }
  library.clean(&ctx);
  return error;
}

}  // namespace vendaric
