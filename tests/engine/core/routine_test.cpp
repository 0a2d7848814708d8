// Routines and delayed calls: first step inside the start, waits by kind, stopping, and the
// end of a routine with its component.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Its log records how far each routine got, and pings counts the delayed calls made by name.
class Host : public Component {
 public:
  static void Reflect(TypeBuilder<Host>& t) {
    t.Method("Ping", &Host::Ping);
  }
  void Ping() { ++pings; }
  int pings = 0;
  std::vector<std::string> log;

  // The kind of wait comes in as a function, so one routine serves frame, physics and end-of-frame
  // waits. It waits n times and, if it finishes, logs n + 1 lines.
  Routine Steps(WaitAwaiter (*wait)(), int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back("step" + std::to_string(i));
      co_await wait();
    }
    log.push_back("done");
  }
  Routine WaitScaled(float s) {
    co_await Wait::Seconds(s);
    log.push_back("scaled");
  }
  Routine WaitReal(float s) {
    co_await Wait::RealSeconds(s);
    log.push_back("real");
  }
  // Takes a pointer because the handle does not exist until StartRoutine returns, while the first
  // step already runs inside it. Reading *self is valid only after the first wait, and the handle
  // must outlive the routine.
  Routine StopsItself(RoutineHandle* self) {
    log.push_back("before");
    co_await Wait::NextFrame();
    StopRoutine(*self);
    co_await Wait::NextFrame();
    log.push_back("never");
  }
};

class RoutineTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<Host>("Host");
    host = engine->CreateObject("H").AddComponent<Host>();
  }
  Host* host = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndNextFrameWaitsAFrame) {
  host->StartRoutine(host->Steps(&Wait::NextFrame, 2));
  // No frame has passed yet, so this entry was logged by the start itself.
  EXPECT_EQ(host->log, (std::vector<std::string>{"step0"}));
  engine->Step(0.01f);
  EXPECT_EQ(host->log.size(), 2u);
  engine->Step(0.01f);
  EXPECT_EQ(host->log.back(), "done");
  EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsOnly) {
  host->StartRoutine(host->WaitScaled(0.5f));
  host->StartRoutine(host->WaitReal(0.5f));
  engine->time().SetTimeScale(0);
  // One second of real time at scale 0: the real wait of 0.5 s ends, the scaled one makes no
  // progress.
  Frames(60, 1.f / 60);
  EXPECT_EQ(host->log, (std::vector<std::string>{"real"}));
  engine->time().SetTimeScale(1);
  Frames(31, 1.f / 60);
  EXPECT_EQ(host->log.back(), "scaled");
}

TEST_F(RoutineTest, ScaledWaitResumesOnTheFrameItsTimeIsReached) {
  host->StartRoutine(host->WaitScaled(1.5f));
  // 89 frames are about 1.483 s, just short of 1.5; the 90th reaches it, so rounding in the summed
  // time must not cost an extra frame.
  Frames(89, 1.f / 60);
  EXPECT_TRUE(host->log.empty());
  Frames(1, 1.f / 60);
  EXPECT_EQ(host->log, (std::vector<std::string>{"scaled"}));
}

TEST_F(RoutineTest, PhysicsAndEndOfFrameWaits) {
  host->StartRoutine(host->Steps(&Wait::PhysicsStep, 3));
  engine->Step(0.05f);  // two physics steps in one frame
  // step0 came from the start, step1 and step2 from the two physics steps; "done" would need a
  // third.
  EXPECT_EQ(host->log.size(), 3u);
  host->log.clear();
  host->StartRoutine(host->Steps(&Wait::EndOfFrame, 1));
  EXPECT_EQ(host->log.size(), 1u);
  engine->Step(0.001f);
  EXPECT_EQ(host->log.back(), "done");
}

TEST_F(RoutineTest, StopFromInsideAndByOwnerDeathOrDeactivation) {
  RoutineHandle h;
  h = host->StartRoutine(host->StopsItself(&h));
  Frames(3);
  EXPECT_EQ(host->log, (std::vector<std::string>{"before"}));
  EXPECT_EQ(engine->routineCount(), 0u);

  host->StartRoutine(host->Steps(&Wait::NextFrame, 100));
  host->object().SetActive(false);
  EXPECT_EQ(engine->routineCount(), 0u);
  host->object().SetActive(true);

  RoutineHandle h2 = host->StartRoutine(host->Steps(&Wait::NextFrame, 100));
  EXPECT_TRUE(engine->IsRoutineRunning(h2));
  engine->Destroy(&host->object());
  // Destruction is complete after this frame, so host must not be used below. The handle can still
  // be asked about.
  engine->Step(0.01f);
  EXPECT_FALSE(engine->IsRoutineRunning(h2));
  EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsByNameSeveralPendingAndCancel) {
  host->Invoke("Ping", 0.1f);
  host->Invoke("Ping", 0.2f);
  host->Invoke("Ping", 0.2f, /*unscaled=*/true);
  EXPECT_TRUE(host->IsInvoking("Ping"));
  Frames(7, 1.f / 60);  // 0.117 s
  EXPECT_EQ(host->pings, 1);
  Frames(6, 1.f / 60);  // 0.217 s
  // At time scale 1 the scaled and unscaled 0.2 s calls fall due together, taking pings from 1 to
  // 3.
  EXPECT_EQ(host->pings, 3);
  host->Invoke("Ping", 0.1f);
  host->CancelInvoke("Ping");
  Frames(10);
  EXPECT_EQ(host->pings, 3);
  // An unknown name is accepted here and shows up as a logged message by the next frame.
  host->Invoke("Nope", 0);
  engine->Step(0.01f);
  EXPECT_TRUE(log->Contains("has no method \"Nope\""));
}

}  // namespace
