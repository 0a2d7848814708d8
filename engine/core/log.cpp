#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace eng {
namespace {

constexpr int kMaxSinkDepth = 4;

struct SinkEntry {
  Log::SinkId id = 0;
  std::shared_ptr<Log::SinkFn> fn;
};

struct LogState {
  std::recursive_mutex mutex;
  std::vector<SinkEntry> sinks;
  std::vector<SinkEntry> snapshots[kMaxSinkDepth];  // the sinks a running Write walks, by depth
  Log::SinkId nextId = 1;
  bool stderrEnabled = true;
  int quietCaptures = 0;
  int depth = 0;  // how many Write calls are running on the thread that holds the mutex
  std::vector<LogLine>* held = nullptr;  // the innermost LogHold's lines
  std::thread::id holder;                // the thread of the LogHolds alive
};

// Never destroyed, so logging from static destructors stays safe.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

bool IsRegistered(const LogState& state, Log::SinkId id) {
  return std::any_of(state.sinks.begin(), state.sinks.end(), [id](const SinkEntry& e) { return e.id == id; });
}

struct DepthGuard {
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  int& depth;
};

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "Info";
    case LogLevel::Warning:
      return "Warning";
    case LogLevel::Error:
      return "Error";
  }
  return "Error";
}

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  if (state.held && state.holder == std::this_thread::get_id()) {
    state.held->push_back({level, std::string(text)});
    return;
  }
  if (state.stderrEnabled && state.quietCaptures == 0) {
    // One write per line, so lines from several threads do not interleave; a line that does not
    // fit the buffer goes out in pieces.
    char line[1024];
    const int head = std::snprintf(line, sizeof line, "[%s] ", LogLevelName(level));
    const size_t room = sizeof line - static_cast<size_t>(head) - 1;
    if (text.size() <= room) {
      std::memcpy(line + head, text.data(), text.size());
      line[head + text.size()] = '\n';
      std::fwrite(line, 1, head + text.size() + 1, stderr);
    } else {
      std::fwrite(line, 1, static_cast<size_t>(head), stderr);
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fputc('\n', stderr);
    }
  }
  if (state.depth >= kMaxSinkDepth || state.sinks.empty()) return;
  // Work on a copy: sinks may add or remove sinks while we iterate. The shared_ptr keeps a sink's
  // callable alive even if it removes itself mid-call. Each nesting depth has its own copy, whose
  // room is kept, so logging does not allocate once warm.
  std::vector<SinkEntry>& snapshot = state.snapshots[state.depth];
  DepthGuard guard(state.depth);
  snapshot.assign(state.sinks.begin(), state.sinks.end());
  for (const SinkEntry& entry : snapshot) {
    if (IsRegistered(state, entry.id)) (*entry.fn)(level, text);
  }
  snapshot.clear();
}

void Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void SetStderrEnabled(bool enabled) {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  state.stderrEnabled = enabled;
}

bool StderrEnabled() {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  return state.stderrEnabled;
}

SinkId AddSink(SinkFn sink) {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  SinkId id = state.nextId++;
  state.sinks.push_back({id, std::make_shared<SinkFn>(std::move(sink))});
  return id;
}

void RemoveSink(SinkId id) {
  if (id == 0) return;
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  state.sinks.erase(
      std::remove_if(state.sinks.begin(), state.sinks.end(), [id](const SinkEntry& e) { return e.id == id; }),
      state.sinks.end());
}

}  // namespace Log

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  if (quiet_) ++state.quietCaptures;
  sink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  Log::RemoveSink(sink_);
  if (quiet_) --state.quietCaptures;
}

LogHold::LogHold(std::vector<LogLine>& into) {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  outer_ = state.held;
  state.held = &into;
  state.holder = std::this_thread::get_id();
}

LogHold::~LogHold() {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  state.held = outer_;
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [level](const LogLine& l) { return l.level == level; }));
}

bool LogCapture::Contains(std::string_view substring) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [substring](const LogLine& l) { return l.text.find(substring) != std::string::npos; });
}

}  // namespace eng
