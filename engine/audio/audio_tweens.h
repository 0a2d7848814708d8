#pragma once
// Tween targets of the sound engine: a source's volume, run by the tween system (engine/tween).
//
//   eng::FadeVolume(*source, 0.f, 0.5f).SetEase(eng::Ease::InQuad).OnComplete(this, [this] { ... });
//
// The tween reads the volume when it starts, writes it every update through SetVolume (so values
// are kept to 0..1 and reach the output at once) and stops silently when the source is freed.
#include "engine/audio/source.h"
#include "engine/tween/tween.h"

namespace eng {

inline Tween FadeVolume(AudioSource& source, float to, float duration) {
  return Tweens().To(
      source, [](AudioSource& s) { return s.volume(); }, [](AudioSource& s, float v) { s.SetVolume(v); }, to,
      duration);
}

}  // namespace eng
