// The stand-in notification programs and the waits for detached programs.
#include "support/notify_programs.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vendaric {

// Writes shell scripts that play the notification program and reads back what they left behind. A
// recorder drops its files in a folder, a test polls with WaitFor until they are there, and
// FilesEndingIn and InheritedDescriptors turn them into values to compare.
std::string WriteScript(const TempFolder& folder, const std::string& name,
                        const std::string& body) {
  const std::string path = folder.Write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

std::string WriteRecorder(const TempFolder& folder, const std::string& name,
                          const std::string& into) {
  // The shell's process id in each name keeps runs at the same time apart. The .json file is
  // renamed into place last, so once it shows, the run's other files are written. The folder
  // stands in single quotes and so must not contain one.
  return WriteScript(folder, name,
                     "out='" + into +
                         "'/got.$$\n"
                         "echo $$ > \"$out.pid\"\n"
                         "ls -l /proc/$$/fd > \"$out.fd\" 2>&1\n"
                         "ls -l /proc/self/fd > \"$out.self\" 2>&1\n"
                         "env > \"$out.env\"\n"
                         "echo $# > \"$out.args\"\n"
                         "cat > \"$out.input\" && mv \"$out.input\" \"$out.json\"\n");
}

std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  // With the error code, a folder that can't be opened gives an empty list instead of an
  // exception.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().string();
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  }
  // Directory order is unspecified; sorting the paths makes the result repeatable.
  std::sort(names.begin(), names.end());
  std::vector<std::string> contents;
  for (const std::string& name : names) contents.push_back(ReadFileBytes(name));
  return contents;
}

std::vector<int> InheritedDescriptors(const std::string& listing) {
  std::vector<int> fds;
  std::size_t at = 0;
  while (at < listing.size()) {
    // A last line without a newline ends at the end of the listing.
    const std::size_t end = std::min(listing.find('\n', at), listing.size());
    const std::string line = listing.substr(at, end - at);
    at = end + 1;
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    // ls's own reading of the folder it lists.
    const std::string target = line.substr(arrow + 4);
    if (target.rfind("/proc/", 0) == 0 && target.size() > 3 && target.compare(target.size() - 3, 3, "/fd") == 0) {
      continue;
    }
    // The search starts just before the arrow's own blank, so "09:30 5 -> /dev/null" yields 5.
    const std::size_t number = line.find_last_of(' ', arrow - 1);
    fds.push_back(std::atoi(line.c_str() + number + 1));
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked ahead of the clock, so even a zero limit gets one look.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Signal 0 only tests for the process, and EPERM means it exists under another user. Zero and
// negative ids would address process groups.
bool ProcessExists(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace vendaric
