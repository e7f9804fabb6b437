// The tests' and the benchmark's scripted line: it marks, whenever a key reaches
// the door, how much had been written by then, so the bytes between two marks
// are one wait's paint; and it counts the write calls between reads, so a test
// can check that every wait brings the caller's screen up to date in one write.
#pragma once

#include <cstddef>
#include <vector>

#include "doorkit/line/scripted_line.h"

namespace vendaric {

class MeteredLine : public ScriptedLine {
 public:
  using ScriptedLine::ScriptedLine;
  struct Mark {
    std::size_t output_bytes;
    long write_calls;
  };
  std::size_t Read(char* buffer, std::size_t size, Millis timeout) override;
  const std::vector<Mark>& Marks() const { return marks_; }
  /// The most write calls made between two reads, a read that timed out
  /// included (or before the first read, or after the last).
  long MostWritesBetweenReads() const;

 private:
  std::vector<Mark> marks_;
  long writes_at_last_read_ = 0;
  long most_ = 0;
};

}  // namespace vendaric
