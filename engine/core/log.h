// Engine-wide logging: one line per call, to stderr and to every active sink.
//
// Each line is written to stderr as "[Info] text", "[Warning] text" or "[Error] text" (one write per
// line, followed by '\n'), unless stderr output is turned off globally or a quiet LogCapture is alive.
// Sinks (callbacks or LogCapture objects) receive the level and the text without the prefix.
//
// Threading: calls may come from any thread; lines are delivered whole and in one order to stderr and
// the sinks. A sink may log, add or remove sinks (including itself) from inside its callback: a line
// is delivered to the sinks that were registered when the line was written and are still registered
// when their turn comes. Lines logged from inside a sink are delivered too, down to a nesting depth of
// four; deeper ones go to stderr only, so a sink that always logs cannot recurse forever.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

// "Info", "Warning" or "Error".
const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

namespace Log {

void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Turns stderr output on or off for the whole process (on by default). Sinks are unaffected.
void SetStderrEnabled(bool enabled);
bool StderrEnabled();

using SinkId = std::uint64_t;
using SinkFn = std::function<void(LogLevel, std::string_view)>;

// Registers a callback that receives every later line. Returns an id for RemoveSink (never 0).
SinkId AddSink(SinkFn sink);
// Unregisters a sink; unknown ids (and 0) are ignored. Safe to call from inside any sink.
void RemoveSink(SinkId id);

}  // namespace Log

// Collects every line logged while it is alive (for tests). Captures nest: each one alive sees every
// line. A quiet capture (the default) also keeps lines off stderr while it is alive.
class LogCapture {
 public:
  explicit LogCapture(bool quiet = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  int Count(LogLevel level) const;
  // True when any captured line's text contains `substring`.
  bool Contains(std::string_view substring) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  Log::SinkId sink_ = 0;
  bool quiet_ = true;
};

// Keeps the lines the thread that made it logs while it is alive, instead of writing them to
// stderr and the sinks: work done ahead of the moment it stands for (a scene built over a loading
// screen's frames) logs them again, in their order, when that moment comes. Holds nest.
class LogHold {
 public:
  explicit LogHold(std::vector<LogLine>& into);
  ~LogHold();
  LogHold(const LogHold&) = delete;
  LogHold& operator=(const LogHold&) = delete;

 private:
  std::vector<LogLine>* outer_;
};

}  // namespace eng
