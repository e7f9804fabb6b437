// `show --png` in a build without libansilove (VENDARIC_PNG=OFF): everything
// else of `show` works, and the sysop is told why no picture comes.
#include "tools/show_png.h"

namespace vendaric {

std::string RenderScreenPng(std::string_view, std::string&) {
  return "this build of vendaric has no PNG pictures (built without libansilove); use --ansi";
}

}  // namespace vendaric
