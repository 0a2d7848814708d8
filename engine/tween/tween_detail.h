#pragma once
// Internals of the tween system shared by its header templates and its sources. Not for use
// outside engine/tween.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/tween/tween_callback.h"

namespace eng {

class TweenSystem;

namespace tween_detail {

// An array whose elements never move: storage grows by whole chunks, so indices and references
// stay valid while callbacks create more elements during a walk.
template <class T, unsigned kChunkBits = 10>
class StableArray {
 public:
  static constexpr uint32_t kChunk = uint32_t{1} << kChunkBits;
  T& operator[](uint32_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
  const T& operator[](uint32_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
  uint32_t size() const { return size_; }
  // Appends one default element and returns its index.
  uint32_t Grow() {
    if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<T[]>(kChunk));
    return size_++;
  }
  // The same, keeping room in `freeList` for the index of every element the chunks hold, so
  // handing elements back to it never allocates.
  uint32_t Grow(std::vector<uint32_t>& freeList) {
    const uint32_t i = Grow();
    if (freeList.capacity() < chunks_.size() * kChunk) freeList.reserve(chunks_.size() * kChunk);
    return i;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  uint32_t size_ = 0;
};

// Where a tween is within its play, handed to its apply step.
struct Progress {
  float eased;        // eased progress of the current pass (may overshoot [0, 1])
  float passOffset;   // whole passes to add (incremental loops), else 0
  uint32_t backward;  // 1: the pass runs backwards (odd passes of a yoyo loop)
  float Amount() const { return passOffset + eased; }
};

struct Slot;
// start: records the start values when the tween first plays (after its delay).
// apply: writes the value for the given progress. release: frees side storage.
// The target is alive whenever start or apply run (null only for tweens without a target).
struct Ops {
  void (*start)(TweenSystem&, Slot&, Handleable* target);
  // The progress comes as plain scalars (see Progress) so that the call passes it in registers.
  void (*apply)(TweenSystem&, Slot&, Handleable* target, float eased, float passOffset,
                uint32_t backward);
  void (*release)(TweenSystem&, Slot&);
};

enum State : uint8_t { kFree = 0, kAlive = 1, kDying = 2 };
enum Kind : uint8_t { kKindTween = 0, kKindSequence = 1 };
enum Flag : uint16_t {
  kPaused = 1 << 0,
  kUnscaled = 1 << 1,
  kStarted = 1 << 2,     // start values recorded
  kNested = 1 << 3,      // owned by a sequence
  kHasUpdate = 1 << 4,   // has update handlers
  kCurveEase = 1 << 5,   // eased by a designer curve
  kDone = 1 << 6,        // nested: reached its end in the parent's play
  kSealed = 1 << 7,      // sequence: no more children may be added
  kHasTarget = 1 << 8,   // stops when its target is freed
  kKillSent = 1 << 9,    // kill handlers have run
  kLive = 1 << 10,       // mirrors state == kAlive, so one mask test covers the common case
  kApplies = 1 << 11,    // has an apply step (not a sequence or a delayed call)
};

inline constexpr std::size_t kPayloadSize = 80;

// One pooled tween or sequence: 128 bytes, the timing and behaviour in the first 48 so that a
// small tween (a float and its setter) is read and written within one cache line per update.
struct alignas(16) Slot {
  float elapsed = 0;   // seconds into the current pass; before the start, minus the delay left
  float duration = 0;  // one pass
  float rate = 0;      // 1 / duration (0 for no duration)
  int32_t loops = 1;   // passes to play; -1 endless
  int32_t pass = 0;    // passes completed (endless counts stay below 2^30 + 2, keeping parity)
  uint32_t generation = 1;
  HandleId target;
  const Ops* ops = nullptr;
  uint32_t aux = 0;  // kind-specific: side storage index + 1, rotation mode, punch channel
  uint8_t ease = 0;
  uint8_t state : 2 = kFree;
  uint8_t kind : 1 = kKindTween;
  uint8_t loopType : 2 = 0;
  uint16_t flags = 0;
  alignas(16) unsigned char payload[kPayloadSize];

  template <class P>
  P& As() {
    return *std::launder(reinterpret_cast<P*>(payload));
  }
};
static_assert(sizeof(Slot) == 128);

// Rarely touched per-slot data, in a parallel array.
struct Cold {
  uint32_t onComplete = 0, onUpdate = 0, onKill = 0;  // handler chains, index + 1
  uint32_t curve = 0;                                 // designer-curve storage index + 1
  uint64_t idHash = 0;
  bool hasId = false;
  std::string id;  // keeps its capacity when the slot is reused
};

struct CallbackNode {
  TweenCallback fn;
  HandleId owner;  // generation 0: not bound to an owner
  uint32_t next = 0;
};

// One entry of a sequence's timeline.
enum ItemKind : uint8_t { kItemTween = 0, kItemCall = 1 };
struct SeqItem {
  float start = 0;   // seconds into one pass of the sequence
  float length = 0;  // the child's whole play (0 for a call)
  uint32_t ref = 0;  // child slot index, or call node index
  uint32_t generation = 0;
  uint32_t order = 0;  // insertion order, breaks ties of equal starts
  uint8_t kind = kItemTween;
};

struct SeqData {
  std::vector<SeqItem> items;  // sorted by start when the sequence first plays
  float duration = 0;          // one pass
  float anchor = 0;            // start of the child added last (for Join)
  float pos = -1;              // last played position within the pass; -1 before any
};

// Side storage of a path tween; the vectors keep their capacity when reused.
struct PathData {
  std::vector<glm::vec3> points;  // the start point, then the waypoints
  std::vector<float> dist;        // distance along the path at each sample
  std::vector<float> param;       // curve parameter (segment + fraction) at each sample
  uint8_t type = 0;
  int resolution = 10;
  float lookAhead = 0;
  glm::vec3 up{0, 1, 0};
};

}  // namespace tween_detail
}  // namespace eng
