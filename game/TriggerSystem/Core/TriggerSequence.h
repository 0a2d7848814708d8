#pragma once
// A trap run in stages: stage after stage the sequence fires a list of actions, all at once or
// one per frame, with waits before and after each stage, an optional hold after each stage until
// it is told to go on, and optional looping.
//
// The sequence is itself a trigger target: a firing starts it when it is idle and does nothing
// while it runs (the base's once rule and delay apply first). Its reset stops it, sets the stage
// index back to 0 and resets every action of every stage.
//
// One pass over the stages (all waits count game, scaled, seconds):
//   1. delayBefore (when above 0);
//   2. while paused, wait frame by frame;
//   3. OnStageStarted(index); one record (source = the sequence's object, stageIndex = index)
//      goes to every live action of the stage in list order: in one go when the stage is
//      parallel, else one action per frame when waitForCompletion is set (an empty entry costs
//      no frame; nothing is waited for beyond that frame);
//   4. delayAfter (when above 0), then OnStageCompleted(index);
//   5. with pauseOnStageComplete, after every stage but the last, a hold until ResumeSequence or
//      NextStage;
//   6. the next stage. After the last one a looping sequence starts again from stage 0 while
//      restarts are left (loopCount: negative without end, 0 never), resetting every stage's
//      actions first with resetOnComplete.
// Then IsRunning is cleared and OnSequenceCompleted is raised; IsTriggered stays set.
//
// The stage index is read afresh at every step, so SkipToStage during a stage makes the rest of
// that stage report the new index and the sequence goes on after it. A stage is copied when it
// begins: stages or actions added while it runs take effect from the next stage.
//
// A pass that never waited (no delays, no per-action frames, no holds) gives one frame back
// before the sequence loops, so an endless loop never holds up the frame.
//
// The sequence can be started before its first frame (for instance right after it was
// spawned). When its object is deactivated, the running pass ends with it and the sequence
// counts as stopped.
#include <string>
#include <vector>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "engine/render/debug_draw.h"

namespace TriggerSystem {

class TriggerStage {
 public:
  static void Reflect(eng::TypeBuilder<TriggerStage>& t);

  std::string stageName = "Stage";  // label for designers
  bool parallel = false;            // fire all actions in one go
  std::vector<eng::Ref<TriggerableBase>> actions;
  float delayBefore = 0;            // wait before the stage (when above 0)
  float delayAfter = 0;             // wait after its actions have been fired (when above 0)
  bool waitForCompletion = true;    // not parallel: one frame after each fired action
};

class TriggerSequence : public TriggerableBase, public eng::DebugDrawable {
 public:
  static void Reflect(eng::TypeBuilder<TriggerSequence>& t);

  // Starts at stage 0 unless running; the first step runs inside this call. Sets IsTriggered.
  void StartSequence();
  // Stops the running pass; the stage index, IsTriggered and the actions stay as they are.
  void StopSequence();
  void PauseSequence() { isPaused_ = true; }
  void ResumeSequence() { isPaused_ = false; }
  // Releases a hold (skips nothing).
  void NextStage() { isPaused_ = false; }
  void TogglePause() { isPaused_ = !isPaused_; }
  // Sets the stage index when it names a stage; otherwise nothing.
  void SkipToStage(int stageIndex);
  // Appends a stage with default settings.
  void AddStage(const std::string& name = "New Stage");
  // Appends an action to a stage when the index names one (duplicates and null are kept).
  void AddActionToStage(int stageIndex, TriggerableBase* action);

  int CurrentStageIndex() const { return currentStageIndex_; }
  bool IsRunning() const { return isRunning_; }
  bool IsPaused() const { return isPaused_; }
  // Restarts left in the running pass.
  int currentLoopCount() const { return currentLoopCount_; }
  // CurrentStageIndex / number of stages (0 without stages).
  float Progress() const;

  eng::Event<int> OnStageStarted;
  eng::Event<int> OnStageCompleted;
  eng::Event<> OnSequenceCompleted;

  void OnDrawDebug(eng::DebugDraw& draw) override;

  // ---- designer settings ----
  std::vector<TriggerStage> stages;
  bool autoStart = false;
  bool pauseOnStageComplete = false;
  bool loop = false;
  int loopCount = -1;  // restarts when looping; negative: without end
  bool resetOnComplete = false;

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  // Marks the end of a pass that the engine cut off (the object was deactivated).
  struct PassGuard;

  eng::Routine RunStages(unsigned run);
  // Stops the running pass, if any, without touching the flags.
  void EndPass();
  void ResetAllStages();
  // Editor aids: a new default stage named after the number of stages (not added), the colour
  // of the progress from yellow to green, and the command that appends such a stage.
  TriggerStage NewStage() const;
  eng::Color GetProgressColor() const;
  void AddNewStage();

  int currentStageIndex_ = 0;
  bool isRunning_ = false;
  bool isPaused_ = false;
  int currentLoopCount_ = 0;
  eng::RoutineHandle routine_;
  unsigned run_ = 0;  // moves on with every start and stop; a pass from an older run ends
  bool resetting_ = false;
};

}  // namespace TriggerSystem
