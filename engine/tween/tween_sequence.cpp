// Sequences: building the timeline and playing children along it.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween.h"

namespace eng {

using namespace tween_detail;

namespace {

constexpr float kEndSlack = 1e-5f;  // as for single tweens

// The comparison is false for NaN, so NaN, negative and out-of-range values all become 0.
float CleanSeconds(float s) { return s > 0 && s <= 3.0e38f ? s : 0.f; }

// A child's whole play on the parent's timeline: one pass times its loops; endless counts one.
float LengthOf(const Slot& c) {
  // Multiplied in double and capped, so a huge duration times its loops never turns into infinity.
  // A duration of 2 with 3 loops gives 6; with -1 loops it gives 2.
  const double n = c.loops > 0 ? c.loops : 1;
  return static_cast<float>(std::min(3.0e38, static_cast<double>(c.duration) * n));
}

}  // namespace

constexpr size_t kRoomForSeqItems = 8;

void TweenSystem::MakeRoomForSequences() {
  constexpr int kReadySequences = 16;
  for (int i = 0; i < kReadySequences; ++i) {
    // Growing through the free list reserves it for the whole chunk, so the push_back below does
    // not allocate.
    const uint32_t d = seqs_.Grow(freeSeqs_);
    seqs_[d].items.reserve(kRoomForSeqItems);
    freeSeqs_.push_back(d);
  }
}

Sequence TweenSystem::MakeSequence() {
  uint32_t i = NewSlot(kKindSequence, nullptr, nullptr, 0);
  uint32_t d;
  if (!freeSeqs_.empty()) {
    d = freeSeqs_.back();
    freeSeqs_.pop_back();
  } else {
    // More sequences at once than ever before: the new slot gets room for a few items, kept when
    // it is used again.
    d = seqs_.Grow(freeSeqs_);
    seqs_[d].items.reserve(kRoomForSeqItems);
  }
  SeqData& data = seqs_[d];
  data.items.clear();
  data.duration = 0;
  data.anchor = 0;
  // -1 lies before any position, so a call placed at time 0 still counts as ahead of the playhead.
  data.pos = -1;
  Slot& s = slots_[i];
  // Stored as index + 1, which leaves 0 to mean no side storage.
  s.aux = d + 1;
  s.ease = static_cast<uint8_t>(Ease::Linear);
  return Sequence(KeyOf(i));
}

SeqData* TweenSystem::Building(Key seq) {
  Slot* s = Find(seq);
  if (!s || s->kind != kKindSequence) return nullptr;
  if (s->flags & (kSealed | kStarted | kNested)) {
    Log::Warning("Sequence: children can only be added before it plays or joins another sequence");
    return nullptr;
  }
  return &seqs_[s->aux - 1];
}

void TweenSystem::AddChild(Key seq, Key child, Place place, float time) {
  SeqData* d = Building(seq);
  if (!d) return;
  // A key from another system could carry an index that names an unrelated slot here, so its
  // system is compared first.
  Slot* c = child.system == serial_ ? Find(child) : nullptr;
  if (!c || child.index == seq.index || (c->flags & (kNested | kStarted))) {
    Log::Warning("Sequence: a child must be an active tween that has not started and is in no "
                 "other sequence");
    return;
  }
  if (c->kind == kKindSequence) c->flags |= kSealed;
  // The delay becomes part of the child's start on the parent timeline: with 0.5 s of delay,
  // appended to a 2 s sequence, it starts at 2.5.
  const float delay = c->elapsed < 0 ? -c->elapsed : 0.f;  // not started: minus its delay
  c->elapsed = 0;
  float start = delay;
  if (place == Place::Append) start += d->duration;
  else if (place == Place::Join) start += d->anchor;
  else start += CleanSeconds(time);
  start = std::min(start, 3.0e38f);
  const float length = LengthOf(*c);
  c->flags |= kNested;
  SeqItem item;
  item.start = start;
  item.length = length;
  item.ref = child.index;
  item.generation = child.generation;
  item.order = static_cast<uint32_t>(d->items.size());
  item.kind = kItemTween;
  d->items.push_back(item);
  d->anchor = start;
  // The maximum keeps a child inserted early from shortening the sequence.
  d->duration = std::min(3.0e38f, std::max(d->duration, start + length));
  SetDuration(slots_[seq.index], d->duration);
}

void TweenSystem::AddInterval(Key seq, float seconds) {
  SeqData* d = Building(seq);
  if (!d) return;
  // The anchor stays put, so a later Join still lines up with the last child, while Append starts
  // after the gap.
  d->duration = std::min(3.0e38f, d->duration + CleanSeconds(seconds));
  SetDuration(slots_[seq.index], d->duration);
}

// The key is used unchecked, so it must name a live sequence still being built. A negative time
// places the call at the current end.
void TweenSystem::PlaceCall(Key seq, float time, uint32_t node) {
  SeqData* d = &seqs_[slots_[seq.index].aux - 1];
  SeqItem item;
  item.start = time < 0 ? d->duration : time;
  item.ref = node;
  item.order = static_cast<uint32_t>(d->items.size());
  item.kind = kItemCall;
  d->items.push_back(item);
  d->duration = std::max(d->duration, item.start);
  SetDuration(slots_[seq.index], d->duration);
}

void TweenSystem::StartSequence(Slot& s) {
  s.flags |= kStarted | kSealed;
  auto& items = seqs_[s.aux - 1].items;
  // std::sort is not stable, so the insertion order decides between equal starts.
  std::sort(items.begin(), items.end(), [](const SeqItem& a, const SeqItem& b) {
    return a.start != b.start ? a.start < b.start : a.order < b.order;
  });
}

void TweenSystem::AdvanceSequence(uint32_t index, float dt) {
  Slot& s = slots_[index];
  const uint32_t gen = s.generation;
  if (!(s.flags & kStarted)) {
    if (s.elapsed < 0) {  // waiting out the delay
      s.elapsed += dt;
      if (s.elapsed < 0) return;
      // What is left of the step after the delay is played at once: elapsed -0.1 with a step of
      // 0.25 plays 0.15.
      dt = s.elapsed;
      s.elapsed = 0;
    }
    StartSequence(s);
  }
  const int32_t fromPass = s.pass;
  const float fromElapsed = s.elapsed;
  const bool last = StepTime(s, dt);
  const int64_t toPass = s.pass;
  const float toElapsed = s.elapsed;
  // StepTime has already written the destination into the slot. The old place is put back so that
  // SeqMoveTo can walk from it and run what lies between.
  s.pass = fromPass;
  s.elapsed = fromElapsed;
  SeqMoveTo(index, toPass, toElapsed, false);
  // Handlers may end this sequence, and its slot may then serve another tween. Comparing the
  // generation after each call that can run them catches both cases.
  if (!Alive(index, gen)) return;
  if (s.flags & kHasUpdate) {
    RunHandlers(cold_[index].onUpdate);
    if (!Alive(index, gen)) return;
  }
  if (last) Finish(index);
}

void TweenSystem::SeqMoveTo(uint32_t index, int64_t pass, float elapsed, bool silent) {
  Slot& s = slots_[index];
  const uint32_t gen = s.generation;
  const float dur = seqs_[s.aux - 1].duration;
  const bool yoyo = static_cast<LoopType>(s.loopType) == LoopType::Yoyo;
  // Odd yoyo passes are mirrored: with a duration of 4, one second into pass 1 is position 3.
  auto posOf = [&](int64_t p, float e) { return yoyo && (p & 1) ? dur - e : e; };
  auto seqPos = [&] { return seqs_[s.aux - 1].pos; };
  while (s.pass < pass) {
    SeqGoto(index, posOf(s.pass, dur), silent);  // finish this pass
    if (!Alive(index, gen)) return;
    // From pass 0 to pass 10, pass 0 is finished normally, then pass 9 is jumped to its end
    // silently and the loop steps on to 10. This bounds the work of one long step.
    if (pass - s.pass > 3) {
      // Many passes in one step: the skipped ones leave no trace but where they end.
      s.pass = static_cast<int32_t>(pass - 1);
      SeqGoto(index, posOf(s.pass, dur), true);
      if (!Alive(index, gen)) return;
    }
    ++s.pass;
    s.elapsed = 0;
    const float startPos = posOf(s.pass, 0);
    // A yoyo pass begins where the previous one ended, so no rewind happens there.
    if (startPos != seqPos()) {  // Restart: rewind the children to their start values
      SeqGoto(index, startPos, true);
      if (!Alive(index, gen)) return;
    }
    if (startPos == 0) seqs_[s.aux - 1].pos = -1;  // a forward pass: calls at 0 run again
  }
  while (s.pass > pass) {  // played backwards by a yoyo parent
    // Going backwards, a pass is left through its start and the one before it is entered through
    // its end.
    SeqGoto(index, posOf(s.pass, 0), silent);
    if (!Alive(index, gen)) return;
    --s.pass;
    s.elapsed = dur;
    if (posOf(s.pass, dur) != seqPos()) {
      SeqGoto(index, posOf(s.pass, dur), true);
      if (!Alive(index, gen)) return;
    }
  }
  s.elapsed = elapsed;
  SeqGoto(index, posOf(s.pass, elapsed), silent);
}

void TweenSystem::SeqGoto(uint32_t index, float pos, bool silent) {
  Slot& s = slots_[index];
  const uint32_t gen = s.generation;
  SeqData& d = seqs_[s.aux - 1];
  const float cur = d.pos;
  if (pos == cur) return;
  const bool forward = pos > cur;
  d.pos = pos;
  const size_t n = d.items.size();
  for (size_t k = 0; k < n; ++k) {
    // Copied because a handler may end the sequence, which clears the items while PlayChild still
    // reads this one. Walking in reverse when going back undoes later children first, so the
    // earliest one writes its value last.
    const SeqItem item = d.items[forward ? k : n - 1 - k];
    if (item.kind == kItemCall) {
      // Calls and starts use the same slack as ends, so a step that lands a hair short of a
      // time still reaches it.
      if (forward && !silent && item.start > cur + kEndSlack && item.start <= pos + kEndSlack) {
        RunHandlers(item.ref + 1);
        if (!Alive(index, gen)) return;
      }
      continue;
    }
    const float end = item.start + item.length;
    const Slot& c = slots_[item.ref];
    if (forward) {
      if (pos + kEndSlack < item.start) continue;        // not reached yet
      // The end is compared with the old position, not the new one, so a child that a long step
      // jumps over is still played to its end.
      if (cur > end && (c.flags & kDone)) continue;      // finished before this step
    } else {
      if (cur < item.start) continue;                 // not reached in this pass
      if (pos > end && (c.flags & kDone)) continue;   // still past its end
    }
    PlayChild(index, gen, item, pos - item.start, forward, silent);
    if (!Alive(index, gen)) return;
  }
}

void TweenSystem::PlayChild(uint32_t parent, uint32_t parentGen, const SeqItem& item,
                            float local, bool forward, bool silent) {
  const uint32_t ci = item.ref;
  Slot& c = slots_[ci];
  if (c.generation != item.generation || c.state != kAlive) return;
  if (local < 0 && !(c.flags & kStarted)) return;
  // A backward step to before the child gives a negative time, clamped to 0, which puts a started
  // child back at its start values.
  const float t = std::clamp(local, 0.f, item.length);
  if (c.kind == kKindSequence) {
    if (!(c.flags & kStarted)) StartSequence(c);
  } else if (!StartIfNeeded(c)) {
    return;  // target gone: this child stays still, the sequence plays on
  }
  if (!Alive(parent, parentGen) || !Alive(ci, item.generation)) return;

  // Where the child is within its own passes.
  int64_t pass = 0;
  float elapsed = c.duration;
  const int64_t passes = c.loops > 0 ? c.loops : 1;
  // With a duration of 2 and 3 loops, t = 5 is pass 2, elapsed 1. At t = 6 the division would give
  // pass 3, so the end is handled apart as the last pass, fully elapsed.
  if (c.duration > 0 && t < item.length - kEndSlack) {
    pass = std::clamp<int64_t>(static_cast<int64_t>(t / c.duration), 0, passes - 1);
    elapsed = std::clamp(t - static_cast<float>(pass) * c.duration, 0.f, c.duration);
  } else {
    pass = passes - 1;
  }

  if (c.kind == kKindSequence) {
    SeqMoveTo(ci, pass, elapsed, silent);
  } else {
    c.pass = static_cast<int32_t>(pass);
    c.elapsed = elapsed;
    ApplyCurrent(ci, c);
  }
  if (!Alive(parent, parentGen) || !Alive(ci, item.generation)) return;
  if (!silent && (c.flags & kHasUpdate)) {
    RunHandlers(cold_[ci].onUpdate);
    if (!Alive(parent, parentGen) || !Alive(ci, item.generation)) return;
  }
  if (local >= item.length - kEndSlack) {
    // The flag makes completion run once per arrival. Moving back before the end clears it, so the
    // next loop of the parent can complete the child again.
    if (!(c.flags & kDone)) {
      c.flags |= kDone;
      if (forward && !silent) RunHandlers(cold_[ci].onComplete);
    }
  } else {
    c.flags &= ~kDone;
  }
}

bool TweenSystem::JumpSequenceToEnd(uint32_t index) {
  Slot& s = slots_[index];
  const uint32_t gen = s.generation;
  if (!(s.flags & kStarted)) {
    s.elapsed = 0;  // no more delay
    StartSequence(s);
  }
  // An endless sequence has no last pass, so it ends at the close of the current one.
  const int64_t last = s.loops > 0 ? s.loops - 1 : s.pass;
  SeqMoveTo(index, last, seqs_[s.aux - 1].duration, false);
  if (!Alive(index, gen)) return false;
  if (s.flags & kHasUpdate) RunHandlers(cold_[index].onUpdate);
  return Alive(index, gen);
}

void TweenSystem::ReleaseSequence(uint32_t index) {
  const uint32_t d = slots_[index].aux - 1;
  // Children end with their sequence: their kill handlers run, then they are freed.
  const size_t n = seqs_[d].items.size();
  for (size_t k = 0; k < n; ++k) {
    const SeqItem item = seqs_[d].items[k];
    if (item.kind == kItemCall) {
      ReleaseChain(item.ref + 1);
      continue;
    }
    const Slot& c = slots_[item.ref];
    // A child freed earlier may have had its slot reused; the generation keeps the new occupant
    // from being ended here.
    if (c.generation == item.generation && c.state != kFree) EndSlot(item.ref);
  }
  seqs_[d].items.clear();
  slots_[index].aux = 0;
  // Handed back last, so a kill handler that creates a sequence cannot receive this storage while
  // it is still being walked.
  freeSeqs_.push_back(d);
}

// ---------------------------------------------------------------- handles

Sequence& Sequence::Append(const Tween& t) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_))
    sys->AddChild(key_, t.key(), TweenSystem::Place::Append, 0);
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_))
    sys->AddChild(key_, t.key(), TweenSystem::Place::Join, 0);
  return *this;
}

Sequence& Sequence::Insert(float time, const Tween& t) {
  // A dead handle yields no system; the call then does nothing and chaining still works.
  if (TweenSystem* sys = TweenSystem::SystemOf(key_))
    sys->AddChild(key_, t.key(), TweenSystem::Place::Insert, time);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->AddInterval(key_, seconds);
  return *this;
}

}  // namespace eng
