/*
 * Runs stages of actions as one coroutine, RunStages, which StartSequence launches and which gives
 * the frame back at its waits. The two are tied by run_: EndPass raises it, and a pass that finds
 * its own number outdated leaves without touching the flags. Pausing and skipping do not reach
 * into the coroutine; they write isPaused_ and currentStageIndex_, which the pass reads at its
 * next step. Actions and event handlers may free, stop or restart the sequence, so the pass tests
 * current() after calling them and before it uses a member again.
 */
#include "TriggerSystem/Core/TriggerSequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/walk_snapshots.h"
#include "engine/data/format.h"
#include "engine/math/mathf.h"

namespace TriggerSystem {

namespace {
// Copies of the lists the walks below go over; their room is made at start-up.
eng::WalkSnapshots<eng::Ref<TriggerableBase>> actionWalks;
}  // namespace

namespace {

// Hue, saturation and value in 0..1 to an opaque colour.
eng::Color FromHsv(float h, float s, float v) {
  // Wraps any hue into one turn: 1.25 becomes 0.25 and -0.25 becomes 0.75.
  h = h - std::floor(h);
  const float x = h * 6;
  // A tiny negative hue can round to exactly 1 above, giving x = 6; the limit keeps it in the last
  // sector, where it comes out as the red of hue 0.
  const int sector = std::min(static_cast<int>(x), 5);
  const float f = x - static_cast<float>(sector);
  // The low, falling and rising channel of the sector. Hue 0.5 with s = 0.7 and v = 1 gives x = 3,
  // f = 0, p = 0.3 and q = 1, so sector 3 returns the cyan {0.3, 1, 1}.
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

}  // namespace

void TriggerStage::Reflect(eng::TypeBuilder<TriggerStage>& t) {
  t.Field("stageName", &TriggerStage::stageName);
  t.Field("parallel", &TriggerStage::parallel);
  t.Field("actions", &TriggerStage::actions);
  t.Field("delayBefore", &TriggerStage::delayBefore);
  t.Field("delayAfter", &TriggerStage::delayAfter);
  t.Field("waitForCompletion", &TriggerStage::waitForCompletion);
}

void TriggerSequence::Reflect(eng::TypeBuilder<TriggerSequence>& t) {
  t.Base<TriggerableBase>();
  t.Menu("Trigger System/Trigger Sequence");
  t.Field("stages", &TriggerSequence::stages);
  t.Field("autoStart", &TriggerSequence::autoStart);
  t.Field("pauseOnStageComplete", &TriggerSequence::pauseOnStageComplete);
  t.Field("loop", &TriggerSequence::loop);
  t.Field("loopCount", &TriggerSequence::loopCount);
  t.Field("resetOnComplete", &TriggerSequence::resetOnComplete);
  t.State("CurrentStageIndex", &TriggerSequence::currentStageIndex_);
  t.State("IsRunning", &TriggerSequence::isRunning_);
  t.State("IsPaused", &TriggerSequence::isPaused_);
  t.State("currentLoopCount", &TriggerSequence::currentLoopCount_);
  t.Getter("progress", [](const TriggerSequence& s) { return s.Progress(); });
  t.Getter("progressColor", [](const TriggerSequence& s) { return s.GetProgressColor(); });
  t.Method("StartSequence", &TriggerSequence::StartSequence);
  t.Method("StopSequence", &TriggerSequence::StopSequence);
  t.Method("PauseSequence", &TriggerSequence::PauseSequence);
  t.Method("ResumeSequence", &TriggerSequence::ResumeSequence);
  t.Method("NextStage", &TriggerSequence::NextStage);
  t.Method("TogglePause", &TriggerSequence::TogglePause);
  t.Method("SkipToStage", &TriggerSequence::SkipToStage);
  // The default is repeated here because a member function pointer does not carry the default
  // argument of the declaration.
  t.Method("AddStage", &TriggerSequence::AddStage, std::string("New Stage"));
  // Wired with both arguments: "arguments": [stage index, action id].
  t.Method("AddActionToStage", &TriggerSequence::AddActionToStage);
  t.Command("AddNewStage", &TriggerSequence::AddNewStage);
}

// Lives in the frame of a pass. When the engine ends the pass early (its object was
// deactivated) the sequence no longer counts as running.
struct TriggerSequence::PassGuard {
  eng::Ref<TriggerSequence> self;
  unsigned run;
  ~PassGuard() {
    TriggerSequence* s = self.get();
    // A stop or restart has already raised run_, so the guard of an old pass leaves the flags of a
    // newer one alone. After a normal end isRunning_ is already false and nothing happens.
    if (s && s->run_ == run && s->isRunning_) {
      s->isRunning_ = false;
      s->isPaused_ = false;
    }
  }
};

void TriggerSequence::OnFirstFrame() {
  eng::Ref<TriggerSequence> self(this);
  TriggerableBase::OnFirstFrame();
  // Does nothing if the sequence was started before its first frame and is still running.
  if (self && autoStart) StartSequence();
}

void TriggerSequence::PerformTriggerAction(TriggerEventData&) { StartSequence(); }

void TriggerSequence::PerformResetAction() {
  // The pass ends before the stages are reset, so it cannot fire actions that have just been put
  // back.
  EndPass();
  isRunning_ = false;
  isPaused_ = false;
  currentStageIndex_ = 0;
  // A sequence reached again by its own reset (it is among its stages' actions, directly or
  // through another sequence) resets its stages only once.
  if (resetting_) return;
  resetting_ = true;
  eng::Ref<TriggerSequence> self(this);
  ResetAllStages();
  // ResetAllStages returns early only when this object is gone, so the flag is cleared on each
  // path where the object survives.
  if (self) resetting_ = false;
}

void TriggerSequence::StartSequence() {
  if (isRunning_) return;
  EndPass();
  SetTriggered(true);
  isRunning_ = true;
  isPaused_ = false;
  currentStageIndex_ = 0;
  currentLoopCount_ = loopCount;
  const unsigned run = run_;
  eng::Ref<TriggerSequence> self(this);
  eng::RoutineHandle handle = StartRoutine(RunStages(run));
  // The first step has already run inside StartRoutine and may have stopped or restarted the
  // sequence. After a restart routine_ belongs to the newer pass, and storing this older handle
  // would lose it.
  if (!self || run_ != run) return;
  routine_ = handle;
  // Refused (the object is inactive): nothing runs.
  if (!handle) isRunning_ = false;
}

void TriggerSequence::StopSequence() {
  EndPass();
  isRunning_ = false;
  isPaused_ = false;
}

void TriggerSequence::EndPass() {
  // Raised before the routine is stopped, so that a PassGuard destroyed by the stop sees a foreign
  // number. During the first step routine_ is not yet set, and the changed number alone ends the
  // pass.
  ++run_;
  if (routine_) StopRoutine(routine_);
  routine_ = {};
}

void TriggerSequence::SkipToStage(int stageIndex) {
  // The sign is tested first because a negative int would turn into a huge size_t. Called with 3
  // while stage 1 is firing its actions, the sequence continues with stage 4. On an idle sequence
  // the index lasts only until StartSequence sets it to 0.
  if (stageIndex >= 0 && static_cast<size_t>(stageIndex) < stages.size()) currentStageIndex_ = stageIndex;
}

void TriggerSequence::AddStage(const std::string& name) {
  TriggerStage& stage = stages.emplace_back();
  stage.stageName = name;
}

void TriggerSequence::AddActionToStage(int stageIndex, TriggerableBase* action) {
  if (stageIndex < 0 || static_cast<size_t>(stageIndex) >= stages.size()) return;
  stages[static_cast<size_t>(stageIndex)].actions.emplace_back(action);
}

float TriggerSequence::Progress() const {
  if (stages.empty()) return 0;
  // Counts stages begun before this one: index 1 of 4 gives 0.25, and a finished pass leaves index
  // 4 and gives 1.
  return static_cast<float>(currentStageIndex_) / static_cast<float>(stages.size());
}

void TriggerSequence::ResetAllStages() {
  eng::Ref<TriggerSequence> self(this);
  // A copy of every stage's actions: a reset may change the stages.
  auto walk = actionWalks.Take();
  // Flattened in stage order without removing duplicates, so an action used in two stages is reset
  // twice.
  for (const TriggerStage& stage : stages)
    for (const auto& ref : stage.actions) walk.push_back(ref);
  for (size_t i = 0; i < walk.size(); ++i) {
    if (TriggerableBase* action = walk[i].get()) action->OnTriggerReset();
    if (!self) return;
  }
}

eng::Routine TriggerSequence::RunStages(unsigned run) {
  PassGuard guard{this, run};
  eng::Ref<TriggerSequence> self(this);
  // False once something called from this pass freed the sequence, stopped or restarted it.
  auto current = [&self, this, run] { return self && run_ == run; };
  bool waited = false;  // this pass has given the frame back at least once
  while (static_cast<size_t>(currentStageIndex_) < stages.size()) {
    // The stage as it stands when it begins: its timings, and the actions it has then (one added
    // meanwhile runs from the next pass). Read in place rather than copied, so a pass allocates
    // nothing.
    const size_t stageIndex = static_cast<size_t>(currentStageIndex_);
    // This reference is used only to fill the copy below. Adding a stage during a wait or a call
    // can move the vector's storage, so later steps go through stageIndex again.
    const TriggerStage& begun = stages[stageIndex];
    const struct {
      float delayBefore, delayAfter;
      bool parallel, waitForCompletion;
      size_t actionCount;
    } stage{begun.delayBefore, begun.delayAfter, begun.parallel, begun.waitForCompletion, begun.actions.size()};
    if (stage.delayBefore > 0) {
      waited = true;
      co_await eng::Wait::Seconds(stage.delayBefore);
    }
    // A pause set while actions are being fired takes effect here, before the next stage starts,
    // and not between two actions.
    while (isPaused_) {
      waited = true;
      co_await eng::Wait::NextFrame();
    }
    OnStageStarted.Invoke(currentStageIndex_);
    if (!current()) co_return;
    // One record per stage: what an action writes into it is seen by the later actions of this
    // stage and is gone in the next.
    TriggerEventData data;
    data.source = &object();
    data.stageIndex = currentStageIndex_;
    const bool framePerAction = !stage.parallel && stage.waitForCompletion;
    for (size_t i = 0; i < stage.actionCount; ++i) {
      // Earlier actions may have shortened either list, so both bounds are tested afresh, while
      // actionCount keeps entries appended meanwhile out of this pass.
      if (stageIndex >= stages.size() || i >= stages[stageIndex].actions.size()) break;
      TriggerableBase* action = stages[stageIndex].actions[i].get();
      if (!action) continue;
      action->OnTriggered(data);
      if (!current()) co_return;
      if (framePerAction) {
        waited = true;
        co_await eng::Wait::NextFrame();
      }
    }
    if (stage.delayAfter > 0) {
      waited = true;
      co_await eng::Wait::Seconds(stage.delayAfter);
    }
    OnStageCompleted.Invoke(currentStageIndex_);
    if (!current()) co_return;
    if (pauseOnStageComplete && static_cast<size_t>(currentStageIndex_) + 1 < stages.size()) {
      isPaused_ = true;
      while (isPaused_) {
        waited = true;
        co_await eng::Wait::NextFrame();
      }
    }
    ++currentStageIndex_;
    // The count is of restarts, not passes: loopCount 2 goes to 1, then 0, and the third pass is
    // the last. A negative count is never lowered.
    if (static_cast<size_t>(currentStageIndex_) >= stages.size() && loop && currentLoopCount_ != 0) {
      if (currentLoopCount_ > 0) --currentLoopCount_;
      currentStageIndex_ = 0;
      if (resetOnComplete) {
        ResetAllStages();
        if (!current()) co_return;
      }
      if (!waited) co_await eng::Wait::NextFrame();
      waited = false;
    }
  }
  // Cleared before the event, because a handler that calls StartSequence would otherwise be turned
  // away as still running.
  isRunning_ = false;
  OnSequenceCompleted.Invoke();
}

TriggerStage TriggerSequence::NewStage() const {
  TriggerStage stage;
  // Uses the count before the stage is appended, so the first one is "Stage 0".
  stage.stageName = eng::Format("Stage {0}", static_cast<int>(stages.size()));
  return stage;
}

void TriggerSequence::AddNewStage() { stages.push_back(NewStage()); }

eng::Color TriggerSequence::GetProgressColor() const {
  // Clamped because the index can exceed the number of stages when some are removed.
  const float t = eng::Clamp01(Progress());
  const eng::Color from{1, 0.92156863f, 0.015686275f, 1}, to{0, 1, 0, 1};
  return {eng::LerpUnclamped(from.r, to.r, t), eng::LerpUnclamped(from.g, to.g, t),
          eng::LerpUnclamped(from.b, to.b, t), 1};
}

void TriggerSequence::OnDrawDebug(eng::DebugDraw& draw) {
  const glm::vec3 at = transform().position();
  const float n = static_cast<float>(std::max<size_t>(stages.size(), 1));
  for (size_t i = 0; i < stages.size(); ++i) {
    const eng::Color c = FromHsv(static_cast<float>(i) / n, 0.7f, 1);
    // Each stage's lines start 0.3 higher than the previous one's, which keeps lines to a shared
    // action apart.
    const glm::vec3 from = at + glm::vec3(0, 1, 0) * (static_cast<float>(i) * 0.3f);
    for (const auto& ref : stages[i].actions) {
      const TriggerableBase* action = ref.get();
      if (!action) continue;
      const glm::vec3 to = action->transform().position();
      draw.Line(from, to, c);
      draw.WireSphere(to, 0.15f, c);
    }
  }
}

}  // namespace TriggerSystem
