// `vendaric show`: what a caller sees on one screen, without a caller. The
// door runs with its real screens and its real kit over a scripted line on
// a manual clock; a scripted caller presses the keys that lead to the screen,
// and everything the door sent up to its wait on that screen is kept.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vendaric {

/// The tool's synopsis: its usage line after "vendaric ".
inline constexpr char kShowSynopsis[] = "show [--ansi FILE] [--png FILE] [CONFIG] SCREEN";
/// Its shorter form in the door's list of tools, without the output files.
inline constexpr char kShowListed[] = "show [CONFIG] SCREEN";

/// The keys a caller presses from the start of the call to reach the screen
/// the words name: `opening`, `main`, `department X`, `item X N`, `order`,
/// `support` (X a department letter A to J, N an item number 1 to 10 or its
/// letter). Returns nothing, with `error` set, when the words name no screen.
std::optional<std::vector<std::string>> KeysToScreen(const std::vector<std::string>& words,
                                                     std::string& error);

/// What the door sends a caller from the start of the call up to its wait on
/// the screen that `keys` lead to, for the configuration at `config_path`.
struct CallerView {
  bool reached = false;  ///< false: the door ended before that screen
  bool utf8 = false;     ///< the wire carried UTF-8 (the head says UTF8), else CP437
  /// The keys name an item of a department that is switched off: the caller
  /// was refused at the department, and the screen reached is another one.
  bool department_off = false;
  std::string bytes;
};
CallerView CallerViewAt(const std::string& config_path, const std::vector<std::string>& keys);

/// The subcommand: `show [--ansi FILE] [--png FILE] [CONFIG] SCREEN`. Returns
/// the exit status: 0 shown, 1 the door ended before the screen, 2 a mistake
/// on the command line or a file that could not be written.
int RunShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vendaric
