#pragma once
// Contact reports of a physics world, 3D or 2D: the touching collider pairs of each step, diffed
// against the previous step's into enter, stay and exit reports, and their delivery to the
// components' contact hooks. Internal to the physics modules.
//
// Each step the world calls Begin, then Touch for every touching pair it finds (and Point for
// each contact point of a collision pair, when Touch asks for them), then Diff and Deliver.
// A pair is only followed while some component on either side (on the collider's object, or on
// its body's object) has a contact hook of the pair's kind, trigger or collision: a pair that
// nobody can hear is dropped at once, and its points are never copied. A component that starts
// to listen while its collider touches something hears an enter at the next step.
//
// Reports are ordered by collider pair: the pair whose first collider entered the world earliest
// comes first (colliders carry increasing serial numbers), and within a pair the side that
// entered first hears first. A report whose other collider has been destroyed by an earlier
// report is dropped.
//
// Sides (a type with static members) gives the world's types and their reading:
//   using Collider, Body, Point (with a `normal` member), Report (the collision record),
//         Velocity;
//   static constexpr uint16_t kTrigger, kCollision: the ContactHook bits of each kind, in the
//         order enter, stay, exit;
//   static uint64_t Serial(const Collider&); static Body* BodyOf(const Collider&);
//   static void Send(Component&, ContactKind, Collider& other);  trigger reports
//   static void Send(Component&, ContactKind, const Report&);    collision reports
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace eng::physics_detail {

enum class ContactKind : uint8_t { Enter, Stay, Exit };

template <class Sides>
class ContactReports {
 public:
  using Collider = typename Sides::Collider;
  using Body = typename Sides::Body;
  using Point = typename Sides::Point;
  using Report = typename Sides::Report;
  using Velocity = typename Sides::Velocity;

  // Room for the touches and reports of a busy step from the start, so the first contacts of a
  // level in play allocate nothing.
  static constexpr size_t kRoomForPairs = 64;
  static constexpr size_t kRoomForPoints = 256;
  ContactReports() {
    groups_.reserve(kRoomForPairs);
    rawPoints_.reserve(kRoomForPoints);
    previous_.reserve(kRoomForPairs);
    current_.reserve(kRoomForPairs);
    events_.reserve(kRoomForPairs);
    receivers_.reserve(16);
    report_.contacts.reserve(kRoomForPoints);
  }

  // The hooks that reports about `c` can reach.
  static uint16_t HooksOf(const Collider& c) {
    uint16_t hooks = c.object().contactHooks();
    if (const Body* b = Sides::BodyOf(c); b && &b->object() != &c.object())
      hooks |= b->object().contactHooks();
    return hooks;
  }
  static uint16_t HookBit(bool trigger, ContactKind kind) {
    const uint16_t kindHooks = trigger ? Sides::kTrigger : Sides::kCollision;
    uint16_t bit = kindHooks & uint16_t(-int(kindHooks));  // the lowest: enter
    for (int k = 0; k < int(kind); ++k) bit = uint16_t(bit << 1);
    return bit;
  }

  void Begin() {
    groups_.clear();
    rawPoints_.clear();
    open_ = Open{};
  }

  // A touching pair of colliders; calls for the same pair in a row add to one touch. Returns
  // whether the caller should give its contact points (normals as seen from `a`: out of `b`).
  bool Touch(Collider& a, Collider& b, bool trigger) {
    if (open_.a == &a && open_.b == &b && open_.trigger == trigger) return open_.keep;
    open_ = Open{&a, &b, trigger, false, false};
    if (&a == &b) return false;
    const uint16_t kindHooks = trigger ? Sides::kTrigger : Sides::kCollision;
    if (!((HooksOf(a) | HooksOf(b)) & kindHooks)) return false;
    const bool aFirst = Sides::Serial(a) < Sides::Serial(b);
    Group g;
    g.a = aFirst ? &a : &b;
    g.b = aFirst ? &b : &a;
    g.key.lo = Sides::Serial(*g.a);
    g.key.hi = Sides::Serial(*g.b);
    g.key.trigger = trigger;
    g.first = uint32_t(rawPoints_.size());
    groups_.push_back(g);
    open_.flip = !aFirst;
    open_.keep = !trigger;
    return open_.keep;
  }
  void AddPoint(Point p) {
    if (!open_.keep) return;
    if (open_.flip) p.normal = -p.normal;
    rawPoints_.push_back(p);
    ++groups_.back().count;
  }

  // The reports of this step against the last; `velocityOf(Body*)` gives a body's velocity as
  // the step began (zero for none).
  template <class VelocityOf>
  void Diff(VelocityOf&& velocityOf) {
    std::sort(groups_.begin(), groups_.end());
    events_.clear();
    current_.clear();
    auto makeEvent = [&](ContactKind kind, const Pair& pair, Collider* a, Collider* b) {
      Event e;
      e.kind = kind;
      e.trigger = pair.trigger;
      e.a = pair.a;
      e.b = pair.b;
      Body* ba = a ? Sides::BodyOf(*a) : nullptr;
      Body* bb = b ? Sides::BodyOf(*b) : nullptr;
      e.bodyA = ba;
      e.bodyB = bb;
      if (kind != ContactKind::Exit) {
        e.velocityA = velocityOf(ba);
        e.velocityB = velocityOf(bb);
      }
      const uint16_t bit = HookBit(pair.trigger, kind);
      e.toA = a && (HooksOf(*a) & bit);
      e.toB = b && (HooksOf(*b) & bit);
      return e;
    };
    size_t gi = 0, pi = 0;
    while (gi < groups_.size() || pi < previous_.size()) {
      if (gi < groups_.size() && (pi >= previous_.size() || !(previous_[pi] < groups_[gi].key))) {
        const Group& g = groups_[gi];
        const bool stay = pi < previous_.size() && !(g.key < previous_[pi]);
        const Pair pair = stay ? previous_[pi] : Pair{g.key, g.a, g.b};
        current_.push_back(pair);
        Event e = makeEvent(stay ? ContactKind::Stay : ContactKind::Enter, pair, g.a, g.b);
        size_t gj = gi;
        while (gj < groups_.size() && !(g.key < groups_[gj].key)) ++gj;
        e.groupFirst = uint32_t(gi);
        e.groupEnd = uint32_t(gj);
        if (e.toA || e.toB) events_.push_back(e);
        gi = gj;
        if (stay) ++pi;
      } else {
        const Pair& pair = previous_[pi];
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        if (a && b) {
          Event e = makeEvent(ContactKind::Exit, pair, a, b);
          if (e.toA || e.toB) events_.push_back(e);
        }
        ++pi;
      }
    }
    previous_.swap(current_);
  }

  void Deliver() {
    for (size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].toA) DeliverSide(events_[i], true);
      if (events_[i].toB) DeliverSide(events_[i], false);
    }
  }

  size_t followedPairs() const { return previous_.size(); }

 private:
  struct Key {
    uint64_t lo = 0, hi = 0;  // serials, lo < hi
    bool trigger = false;
    bool operator<(const Key& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  };
  struct Pair : Key {
    Ref<Collider> a, b;  // the colliders with serials lo and hi
  };
  // One touch found in this step (kept small: the groups are sorted every step).
  struct Group {
    Key key;
    Collider* a = nullptr;  // serial key.lo
    Collider* b = nullptr;  // serial key.hi
    uint32_t first = 0, count = 0;  // in rawPoints_
    bool operator<(const Group& o) const { return key < o.key || (!(o.key < key) && first < o.first); }
  };
  struct Open {
    const Collider* a = nullptr;
    const Collider* b = nullptr;
    bool trigger = false;
    bool keep = false;  // points wanted
    bool flip = false;  // b entered the world first
  };
  struct Event {
    ContactKind kind = ContactKind::Enter;
    bool trigger = false;
    bool toA = false, toB = false;  // sides with a hook for this report
    Ref<Collider> a, b;             // a entered the world first
    Ref<Body> bodyA, bodyB;
    Velocity velocityA{0}, velocityB{0};
    // Its points: those of groups_[groupFirst, groupEnd), normals out of b toward a.
    uint32_t groupFirst = 0, groupEnd = 0;
  };

  void DeliverSide(const Event& e, bool sideA) {
    const Ref<Collider>& selfRef = sideA ? e.a : e.b;
    const Ref<Collider>& otherRef = sideA ? e.b : e.a;
    const Ref<Body>& selfBodyRef = sideA ? e.bodyA : e.bodyB;
    const Ref<Body>& otherBodyRef = sideA ? e.bodyB : e.bodyA;
    Collider* self = selfRef.get();
    if (!self || !otherRef.get()) return;
    Ref<Object> targets[2] = {&self->object(), nullptr};
    if (Body* sb = selfBodyRef.get(); sb && &sb->object() != &self->object()) targets[1] = &sb->object();
    const uint16_t bit = HookBit(e.trigger, e.kind);
    if (!e.trigger) {
      report_.contacts.clear();
      for (uint32_t g = e.groupFirst; g < e.groupEnd; ++g) {
        const auto from = rawPoints_.begin() + groups_[g].first;
        report_.contacts.insert(report_.contacts.end(), from, from + groups_[g].count);
      }
      if (!sideA)
        for (Point& p : report_.contacts) p.normal = -p.normal;
      report_.relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    }
    for (const Ref<Object>& target : targets) {
      Object* obj = target.get();
      if (!obj) continue;
      // The hooks may add or destroy components: walk handles taken before the first call.
      receivers_.clear();
      for (auto& c : obj->components())
        if (c->contactHooks() & bit) receivers_.emplace_back(c.get());
      for (const Ref<Component>& rr : receivers_) {
        Component* comp = rr.get();
        if (!comp || !comp->isActiveAndEnabled()) continue;
        self = selfRef.get();
        Collider* other = otherRef.get();
        if (!self || !other) return;
        if (e.trigger) {
          Sides::Send(*comp, e.kind, *other);
        } else {
          report_.collider = other;
          report_.rigidbody = otherBodyRef.get();
          report_.thisCollider = self;
          Sides::Send(*comp, e.kind, report_);
        }
      }
    }
  }

  std::vector<Group> groups_;
  std::vector<Point> rawPoints_;
  std::vector<Pair> previous_, current_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> receivers_;
  Report report_;
  Open open_;
};

}  // namespace eng::physics_detail
