// Small shell programs that stand in for a sysop's notification program, and
// the waits a test needs for a program that runs detached from the door.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vendaric {

/// Writes an executable /bin/sh script into the folder and returns its path.
std::string WriteScript(const TempFolder& folder, const std::string& name, const std::string& body);

/// A program that records what it got into the folder `into`, one set of
/// files per run named by its process id: got.PID.json (its standard input,
/// renamed into place once whole), .env (its environment), .args (its
/// argument count), .fd (`ls -l` of its open descriptors), .self (`ls -l
/// /proc/self/fd`: what a program it starts inherits) and .pid.
std::string WriteRecorder(const TempFolder& folder, const std::string& name,
                          const std::string& into);

/// The descriptors a `.self` listing shows, in order, without the one ls
/// opened itself to read /proc/self/fd: those the program handed on.
std::vector<int> InheritedDescriptors(const std::string& listing);

/// The contents of every file in the folder whose name ends in `suffix`.
std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& suffix);

/// Waits until `done` holds, checking every few milliseconds; false when the
/// limit passes first.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

/// True while a process with the id exists (a zombie included).
bool ProcessExists(pid_t pid);

}  // namespace vendaric
