// A file one screen at a time, with the More prompt between screens.
#include "doorkit/kit/file_pager.h"

namespace vendaric {

void FilePager::Show(std::string_view content, bool pause) {
  content = content.substr(0, content.find('\x1A'));
  // A screenful is the screen's rows but the one the prompt takes.
  const int page = screen_.Options().rows - 1;
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] != '\n' || ++lines < page) continue;
    screen_.ShowFileBytes(content.substr(start, i + 1 - start));
    start = i + 1;
    lines = 0;
    if (start >= content.size()) break;
    if (!pause) {
      // Painted before the next screenful scrolls it away, so the caller is
      // sent the whole file, not only its last screen, in the next write.
      keep_(screen_.TakeOutput());
      continue;
    }
    if (!More()) return;
  }
  if (start < content.size()) screen_.ShowFileBytes(content.substr(start));
}

bool FilePager::More() {
  // The prompt is taken away again and the file goes on where it stood, in
  // its own colour.
  const int row = screen_.Row(), col = screen_.Col();
  const Attribute attr = screen_.CurrentAttribute();
  screen_.SetColour(0);
  screen_.Write(kMorePrompt);
  const InputEvent ev = wait_();
  screen_.MoveTo(row, col);
  screen_.Write(std::string(sizeof kMorePrompt - 1, ' '));
  screen_.MoveTo(row, col);
  screen_.SetAttribute(attr);
  return !(ev.kind == InputEvent::Kind::Key && (ev.key == 'q' || ev.key == 'Q'));
}

}  // namespace vendaric
