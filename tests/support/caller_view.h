// What a caller sees of the door, for the screen tests: copies of the example
// shop with a chosen character set, a terminal's rows read as text, and the
// built door in a pty whose output feeds a libvterm terminal as it arrives.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {

/// A copy of the example shop in a fresh temporary folder, removed with its
/// contents when the object goes, so orders never land in the source tree.
class ShopCopy {
 public:
  /// With a charset, the head's fourth field (the character set on the wire)
  /// is set to it, so no screen depends on a terminal's answer to the probe.
  explicit ShopCopy(const std::string& charset = "");

  const std::string& Folder() const { return folder_.Path(); }
  /// The copied configuration file's path.
  const std::string& Config() const { return config_; }
  std::string Path(const std::string& name) const { return folder_.File(name); }
  std::string Read(const std::string& name) const { return folder_.Read(name); }
  void Write(const std::string& name, const std::string& contents) const {
    folder_.Write(name, contents);
  }
  void Remove(const std::string& name) const;

 private:
  TempFolder folder_;
  std::string config_;
};

/// Columns first to last (1-based, inclusive) of row r, as CP437 text.
std::string Span(const VtermScreen& term, int row, int first, int last);

/// Whether row r holds the text starting at column col.
bool ShowsAt(const VtermScreen& term, int row, int col, const std::string& text);

/// Whether any row holds the text.
bool ShowsAnywhere(const VtermScreen& term, const std::string& text);

/// All rows, numbered, for a failure message.
std::string Dump(const VtermScreen& term);

/// The built door in a pty, its output fed to a 24-by-80 terminal.
class PtyCaller {
 public:
  PtyCaller(const std::vector<std::string>& args, const std::string& cwd,
            VtermScreen::Wire wire = VtermScreen::Wire::Cp437);

  PtySession& Pty() { return pty_; }
  const VtermScreen& Screen() const { return term_; }
  void Send(const std::string& keys) { pty_.Send(keys); }

  /// Reads until the terminal satisfies `shows` or the limit passes; returns
  /// whether it does. The bytes read are fed to the terminal and dropped from
  /// the session, so a long call keeps no growing buffer.
  bool WaitFor(const std::function<bool(const VtermScreen&)>& shows,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  /// WaitFor a text on any row.
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

  /// Every byte fed to the terminal so far, when `keep` was asked for.
  void KeepBytes(bool keep) { keep_ = keep; }
  const std::string& Bytes() const { return bytes_; }

 private:
  PtySession pty_;
  VtermScreen term_;
  std::size_t fed_ = 0;
  bool keep_ = false;
  std::string bytes_;
};

}  // namespace vendaric
