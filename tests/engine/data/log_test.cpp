// Tests for engine/core/log (kept with the data tests: it is a leaf module with no core dependencies).
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace eng {
namespace {

// Runs `fn` with stderr redirected to a temporary file and returns what was written.
template <typename Fn>
std::string CaptureStderr(Fn fn) {
  std::fflush(stderr);
  FILE* tmp = std::tmpfile();
  const int saved = dup(fileno(stderr));
  dup2(fileno(tmp), fileno(stderr));
  fn();
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  std::string out;
  std::rewind(tmp);
  for (int c; (c = std::fgetc(tmp)) != EOF;) out += static_cast<char>(c);
  std::fclose(tmp);
  return out;
}

TEST(Log, WritesPrefixedLinesToStderr) {
  const std::string out = CaptureStderr([] {
    Log::Info("hello");
    Log::Warning("careful");
    Log::Error("broken: 100%");
    Log::Write(LogLevel::Info, std::string_view("cut-off", 3));
  });
  EXPECT_EQ(out, "[Info] hello\n[Warning] careful\n[Error] broken: 100%\n[Info] cut\n");
}

TEST(Log, QuietCaptureSilencesStderrAndNestedCapturesSeeEverything) {
  std::string out = CaptureStderr([] {
    LogCapture outer(/*quiet=*/false);
    Log::Info("one");
    {
      LogCapture inner;  // quiet
      Log::Warning("two");
      EXPECT_EQ(inner.lines().size(), 1u);
      EXPECT_EQ(inner.Count(LogLevel::Warning), 1);
      EXPECT_TRUE(inner.Contains("tw"));
      EXPECT_FALSE(inner.Contains("one"));
    }
    Log::Error("three");
    ASSERT_EQ(outer.lines().size(), 3u);
    EXPECT_EQ(outer.lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(outer.lines()[1].text, "two");
    EXPECT_EQ(outer.Count(LogLevel::Info), 1);
    EXPECT_EQ(outer.Count(LogLevel::Error), 1);
    outer.Clear();
    EXPECT_EQ(outer.lines().size(), 0u);
  });
  EXPECT_EQ(out, "[Info] one\n[Error] three\n");

  out = CaptureStderr([] {
    Log::SetStderrEnabled(false);
    LogCapture capture(false);
    Log::Info("hidden");
    EXPECT_EQ(capture.lines().size(), 1u);
    Log::SetStderrEnabled(true);
  });
  EXPECT_EQ(out, "");
}

TEST(Log, SinksMayAddRemoveAndLogWhileALineIsDelivered) {
  LogCapture capture;
  std::unique_ptr<LogCapture> late;
  int calls = 0;
  Log::SinkId self = 0;
  self = Log::AddSink([&](LogLevel, std::string_view text) {
    ++calls;
    if (text == "first") {
      late = std::make_unique<LogCapture>();  // registers a sink mid-delivery
      Log::RemoveSink(self);                  // and removes the running one
      Log::Info("from sink");
    }
  });
  Log::Info("first");
  Log::Info("second");
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(late);
  // The late capture saw only what was logged after it was created.
  ASSERT_EQ(late->lines().size(), 2u);
  EXPECT_EQ(late->lines()[0].text, "from sink");
  EXPECT_EQ(late->lines()[1].text, "second");
  EXPECT_EQ(capture.lines().size(), 3u);
  late.reset();  // a capture destroyed before others must not disturb them
  Log::Info("third");
  EXPECT_EQ(capture.lines().size(), 4u);
}

TEST(Log, SinkThatAlwaysLogsDoesNotRecurseForever) {
  LogCapture capture;
  Log::SinkId id = Log::AddSink([](LogLevel, std::string_view) { Log::Info("echo"); });
  Log::Info("start");
  Log::RemoveSink(id);
  EXPECT_GE(capture.lines().size(), 2u);
  EXPECT_LE(capture.lines().size(), 8u);
}

}  // namespace
}  // namespace eng
