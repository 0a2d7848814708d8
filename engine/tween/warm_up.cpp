// A few tweens and sequences run to their ends in an engine of their own, once as the program
// starts.
#include <memory>

#include "engine/tween/tween.h"

namespace eng {

void TweenSystem::WarmUp() {
  if (Engine::TryGet() || current_) return;  // only before the program's engine and tweens
  EngineConfig cfg;
  cfg.scratch = true;
  cfg.seed = 1;
  Engine engine(cfg);
  TweenSystem& tw = engine.AddModule(std::make_unique<TweenSystem>());
  Object& o = engine.CreateObject("Tweened");
  Transform& t = o.transform();
  int calls = 0;
  auto count = [&calls] { ++calls; };
  for (int e = 0; e < kEaseCount; ++e) tw.MoveLocal(t, {1, 0, 0}, 0.05f).SetEase(static_cast<Ease>(e));
  Sequence s = tw.MakeSequence();
  s.Append(tw.MoveBy(t, {0, 1, 0}, 0.05f))
      .Join(tw.Scale(t, 2.f, 0.05f))
      .AppendInterval(0.02f)
      .AppendCallback(&o, count)
      .Insert(0.01f, tw.Rotate(t, glm::vec3(0, 90, 0), 0.05f));
  s.SetEase(Ease::OutQuad).OnComplete(&o, count).OnKill(&o, count).OnUpdate(&o, count);
  tw.Move(t, {0, 0, 1}, 0.03f).SetLoops(3, LoopType::Yoyo).SetId("warm-up");
  tw.PunchScale(t, {0.1f, 0.1f, 0.1f}, 0.05f);
  tw.DelayedCall(0.02f, &o, count);
  Tween ended = tw.Move(t, {2, 2, 2}, 1.f).OnComplete(&o, count);
  Tween stopped = tw.Move(t, {3, 3, 3}, 1.f).OnKill(&o, count);
  for (int i = 0; i < 20; ++i) {
    engine.Step(1.f / 60.f);
    if (i == 2) {
      ended.Kill(true);
      stopped.Kill(false);
      tw.Kill("warm-up");
    }
  }
  tw.KillAll();
}

}  // namespace eng
