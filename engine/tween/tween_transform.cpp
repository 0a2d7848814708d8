// Tweens of transforms: moves, rotations, scales, blendable changes, look-at, punches, shakes
// and paths. Each kind is a payload in the slot plus start/apply steps.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/vecmath.h"
#include "engine/tween/tween.h"

namespace eng {

using namespace tween_detail;

namespace {

// The cast is unchecked: New passes &t.object() as the target of these tweens, so the Handleable
// here is an Object.
Transform& TransformOf(Handleable* target) { return static_cast<Object*>(target)->transform(); }

// At t = 1 the exact end is returned, as a + (b - a) can round to something else. Values of t
// outside 0..1 extrapolate, which overshooting eases need.
glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return t == 1.f ? b : a + (b - a) * t; }

// Cleans one component at a time: (1, NaN, 2) becomes (1, 0, 2).
glm::vec3 Finite(glm::vec3 v) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(v[i])) v[i] = 0;
  return v;
}

// ---- deterministic noise for shakes

uint64_t Mix64(uint64_t x) {
  // Holds no state, so the same input gives the same output. Each step can be reversed, hence two
  // different inputs never give the same result.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
float Noise01(uint32_t seed, uint32_t i) {
  // The top 24 bits fit a float exactly, and their maximum, 16777215, gives exactly 1, so the
  // range includes both ends.
  return static_cast<float>(Mix64((uint64_t{seed} << 32) | i) >> 40) / 16777215.f;
}
glm::vec3 NoiseDirection(uint32_t seed, uint32_t i) {
  // An even height in -1..1 with an even angle spreads directions evenly over the sphere. Index i
  // uses the draws 2i and 2i + 1, so neighbouring directions share none.
  const float z = 2.f * Noise01(seed, 2 * i) - 1.f;
  const float phi = 2.f * kPi * Noise01(seed, 2 * i + 1);
  const float r = std::sqrt(std::max(0.f, 1.f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// ---- payloads

struct VecPair {
  glm::vec3 from, to;
};
struct QuatPair {
  glm::quat from, to;
};
struct AxisPair {
  float from, to;
  int axis;
};
// applied is the part of by that has been added so far, so that an apply step adds just the
// difference.
struct Blend {
  glm::vec3 by;
  glm::vec3 applied;
};
struct BlendRotation {
  glm::quat applied;
  glm::vec3 by;
};
// to is worked out from point when the tween starts, since the direction depends on where the
// transform is by then.
struct Look {
  glm::quat from, to;
  glm::vec3 point, up;
};
struct Punch {
  glm::quat baseRotation;
  glm::vec3 base;
  glm::vec3 strength;
  int vibrato;
  float elasticity;
};
struct Shake {
  glm::quat baseRotation;
  glm::vec3 base;
  glm::vec3 strength;
  int vibrato;
  float randomness;  // degrees
  uint32_t seed;
  bool fadeOut;
};
struct PathTween {
  float length;
};

// A sine with vibrato full swings, fading to 0 at u = 1. With vibrato 10, u = 0.025 is the first
// peak of the sine and gives 0.975. At u = 0.075 the sine is -1, and elasticity 0.5 makes that
// -0.5 * 0.925 = -0.4625; elasticity 0 removes the backward swings.
float PunchWave(float u, int vibrato, float elasticity) {
  float wave = std::sin(2.f * kPi * static_cast<float>(vibrato) * u);
  if (wave < 0) wave *= elasticity;
  return (1.f - u) * wave;
}

// The offset of a shake at eased progress u: straight runs between shake points, the first and
// last of which are the start value itself.
glm::vec3 ShakeOffset(const Shake& p, float u) {
  // vibrato counts the points between the two zero ends: 3 gives 4 runs, and u = 0.375 gives x =
  // 1.5, halfway from point 1 to point 2.
  const int segments = p.vibrato + 1;
  const float x = std::clamp(u, 0.f, 1.f) * static_cast<float>(segments);
  const int k = std::min(static_cast<int>(x), segments - 1);
  auto point = [&](int i) -> glm::vec3 {
    if (i <= 0 || i >= segments) return glm::vec3(0);
    const glm::vec3 axis = NoiseDirection(p.seed, 0);
    const glm::vec3 side = (i & 1) ? axis : -axis;  // alternate sides of a random axis
    // turn is perpendicular to side, so rotating about it tilts side by the full angle. If the
    // random direction is nearly parallel to side the cross product vanishes, and the two fixed
    // vectors step in; they are not parallel to each other, so one of them works.
    glm::vec3 turn = glm::cross(side, NoiseDirection(p.seed, static_cast<uint32_t>(2 * i + 1)));
    if (glm::dot(turn, turn) < 1e-8f) turn = glm::cross(side, glm::vec3(0.57735f, 0.57735f, 0.57735f));
    if (glm::dot(turn, turn) < 1e-8f) turn = glm::cross(side, glm::vec3(1, 0, 0));
    const float angle = p.randomness * Noise01(p.seed ^ 0xA5A5A5A5u, static_cast<uint32_t>(i));
    const glm::vec3 dir = AngleAxis(angle, turn) * side;
    // With 4 runs the points fade to 0.75, 0.5 and 0.25 of the strength.
    const float fade = p.fadeOut ? 1.f - static_cast<float>(i) / static_cast<float>(segments) : 1.f;
    return p.strength * dir * fade;
  };
  return Mix(point(k), point(k + 1), x - static_cast<float>(k));
}

}  // namespace

namespace tween_detail {

// The start and apply steps of every transform kind.
struct TransformTweens {
  static TweenSystem::Slot& New(TweenSystem& sys, Transform& t, const Ops* ops, float duration,
                                uint32_t* index) {
    *index = sys.NewSlot(kKindTween, ops, &t.object(), duration);
    return sys.slots_[*index];
  }

  // ---- move, rotate, scale

  static void StartMove(TweenSystem&, Slot& s, Handleable* h) {
    s.As<VecPair>().from = TransformOf(h).position();
  }
  // Writes an absolute position worked out from the two ends, so other changes to it while the
  // tween runs are overwritten; ApplyMoveBy adds instead.
  static void ApplyMove(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const VecPair& p = s.As<VecPair>();
    TransformOf(h).SetPosition(Mix(p.from, p.to, pr.Amount()));
  }
  static void StartMoveLocal(TweenSystem&, Slot& s, Handleable* h) {
    s.As<VecPair>().from = TransformOf(h).localPosition();
  }
  static void ApplyMoveLocal(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const VecPair& p = s.As<VecPair>();
    TransformOf(h).SetLocalPosition(Mix(p.from, p.to, pr.Amount()));
  }
  static void StartScale(TweenSystem&, Slot& s, Handleable* h) {
    s.As<VecPair>().from = TransformOf(h).localScale();
  }
  static void ApplyScale(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const VecPair& p = s.As<VecPair>();
    TransformOf(h).SetLocalScale(Mix(p.from, p.to, pr.Amount()));
  }
  static void StartScaleAxis(TweenSystem&, Slot& s, Handleable* h) {
    AxisPair& p = s.As<AxisPair>();
    p.from = TransformOf(h).localScale()[p.axis];
  }
  // Reads the current scale and replaces one component, so tweens on different axes of the same
  // transform can run together.
  static void ApplyScaleAxis(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const AxisPair& p = s.As<AxisPair>();
    Transform& t = TransformOf(h);
    glm::vec3 scale = t.localScale();
    scale[p.axis] = TweenValue<float>::Lerp(p.from, p.to, pr.Amount());
    t.SetLocalScale(scale);
  }

  // Euler payloads keep the target as given in `to` and the mode in the slot's aux.
  static glm::vec3 EulerStart(glm::vec3 current, glm::vec3& to, uint32_t mode) {
    // Angles are brought into 0..360 first. In Shortest mode a current angle of -30 becomes 330,
    // and a target of 10 becomes 330 + 40 = 370, so the turn is 40 degrees. In other modes the
    // target stays 10 and the angle runs back from 330.
    for (int i = 0; i < 3; ++i) {
      current[i] = Repeat(current[i], 360.f);
      if (mode == static_cast<uint32_t>(RotateMode::Shortest))
        to[i] = current[i] + DeltaAngle(current[i], to[i]);
    }
    return current;
  }
  static void StartEuler(TweenSystem&, Slot& s, Handleable* h) {
    VecPair& p = s.As<VecPair>();
    p.from = EulerStart(TransformOf(h).eulerAngles(), p.to, s.aux);
  }
  // Mixes angles and not rotations, so in a mode that leaves the target as given, 720 makes full
  // turns instead of collapsing to none.
  static void ApplyEuler(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const VecPair& p = s.As<VecPair>();
    TransformOf(h).SetEulerAngles(Mix(p.from, p.to, pr.Amount()));
  }
  static void StartEulerLocal(TweenSystem&, Slot& s, Handleable* h) {
    VecPair& p = s.As<VecPair>();
    p.from = EulerStart(TransformOf(h).localEulerAngles(), p.to, s.aux);
  }
  static void ApplyEulerLocal(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const VecPair& p = s.As<VecPair>();
    TransformOf(h).SetLocalEulerAngles(Mix(p.from, p.to, pr.Amount()));
  }
  static void StartQuat(TweenSystem&, Slot& s, Handleable* h) {
    s.As<QuatPair>().from = TransformOf(h).rotation();
  }
  static void ApplyQuat(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const QuatPair& p = s.As<QuatPair>();
    TransformOf(h).SetRotation(TweenValue<glm::quat>::Lerp(p.from, p.to, pr.Amount()));
  }
  static void StartQuatLocal(TweenSystem&, Slot& s, Handleable* h) {
    s.As<QuatPair>().from = TransformOf(h).localRotation();
  }
  static void ApplyQuatLocal(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const QuatPair& p = s.As<QuatPair>();
    TransformOf(h).SetLocalRotation(TweenValue<glm::quat>::Lerp(p.from, p.to, pr.Amount()));
  }

  // ---- blendable

  static void StartBlend(TweenSystem&, Slot& s, Handleable*) { s.As<Blend>().applied = glm::vec3(0); }
  // Adds the change since the last apply instead of writing a position. With by = 10, going from
  // 0.3 to 0.5 adds 5 - 3 = 2. Several such tweens, or other code moving the transform, add up
  // instead of overwriting each other.
  static void ApplyMoveBy(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    Blend& p = s.As<Blend>();
    const glm::vec3 now = pr.Amount() == 1.f ? p.by : p.by * pr.Amount();
    Transform& t = TransformOf(h);
    t.SetPosition(t.position() + (now - p.applied));
    p.applied = now;
  }
  static void ApplyScaleBy(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    Blend& p = s.As<Blend>();
    const glm::vec3 now = pr.Amount() == 1.f ? p.by : p.by * pr.Amount();
    Transform& t = TransformOf(h);
    t.SetLocalScale(t.localScale() + (now - p.applied));
    p.applied = now;
  }
  static void StartRotateBy(TweenSystem&, Slot& s, Handleable*) {
    // The identity rotation; this constructor takes w first.
    s.As<BlendRotation>().applied = glm::quat(1, 0, 0, 0);
  }
  static void ApplyRotateBy(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    BlendRotation& p = s.As<BlendRotation>();
    // The angles are scaled before the conversion, so by may exceed a full turn.
    const glm::quat now = EulerToQuat(p.by * pr.Amount());
    Transform& t = TransformOf(h);
    // inverse(applied) * now is the step since the last apply, the counterpart of now - applied
    // for vectors. Multiplied on the right, it acts in the transform's own axes.
    t.SetLocalRotation(t.localRotation() * (glm::inverse(p.applied) * now));
    p.applied = now;
  }

  // ---- look at

  static void StartLook(TweenSystem&, Slot& s, Handleable* h) {
    Look& p = s.As<Look>();
    Transform& t = TransformOf(h);
    p.from = t.rotation();
    const glm::vec3 dir = p.point - t.position();
    // A point at the transform's own position gives no direction to face, so the rotation stays
    // where it is.
    p.to = glm::dot(dir, dir) > 1e-12f ? LookRotation(dir, p.up) : p.from;
  }
  static void ApplyLook(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const Look& p = s.As<Look>();
    TransformOf(h).SetRotation(TweenValue<glm::quat>::Lerp(p.from, p.to, pr.Amount()));
  }

  // ---- punch and shake

  static void StartPunch(TweenSystem&, Slot& s, Handleable* h) {
    Punch& p = s.As<Punch>();
    Transform& t = TransformOf(h);
    // aux picks the kind: 0 position, 1 rotation, 2 scale. For rotation base goes unused and
    // baseRotation serves instead.
    p.base = s.aux == 0 ? t.localPosition() : s.aux == 2 ? t.localScale() : glm::vec3(0);
    p.baseRotation = t.localRotation();
  }
  static void ApplyPunch(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const Punch& p = s.As<Punch>();
    // Uses eased and not Amount(), so pass offsets do not build up, and clamps it because past 1
    // the factor 1 - u would turn negative and grow the wave again.
    const float u = std::clamp(pr.eased, 0.f, 1.f);
    const glm::vec3 d = p.strength * PunchWave(u, p.vibrato, p.elasticity);
    Transform& t = TransformOf(h);
    // Offsets from the stored base rather than the current value; as the wave is 0 at the end, the
    // transform lands back on its base.
    if (s.aux == 0) t.SetLocalPosition(p.base + d);
    else if (s.aux == 1) t.SetLocalRotation(p.baseRotation * EulerToQuat(d));
    else t.SetLocalScale(p.base + d);
  }
  static void StartShake(TweenSystem&, Slot& s, Handleable* h) {
    Shake& p = s.As<Shake>();
    Transform& t = TransformOf(h);
    p.base = t.localPosition();
    p.baseRotation = t.localRotation();
  }
  static void ApplyShake(TweenSystem&, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const Shake& p = s.As<Shake>();
    const glm::vec3 d = ShakeOffset(p, pr.eased);
    Transform& t = TransformOf(h);
    if (s.aux == 0) t.SetLocalPosition(p.base + d);
    else t.SetLocalRotation(p.baseRotation * EulerToQuat(d));
  }

  // ---- path

  static PathData& PathOf(TweenSystem& sys, Slot& s) { return sys.paths_[s.aux - 1]; }

  // The whole part of param picks the segment and the rest the place on it: 2.25 is a quarter
  // along the segment from point 2 to point 3.
  static glm::vec3 CurvePoint(const PathData& d, float param) {
    const auto& pts = d.points;
    const int last = static_cast<int>(pts.size()) - 1;
    if (last <= 0) return pts.empty() ? glm::vec3(0) : pts[0];
    const int seg = std::clamp(static_cast<int>(param), 0, last - 1);
    const float t = std::clamp(param - static_cast<float>(seg), 0.f, 1.f);
    if (d.type != static_cast<uint8_t>(PathType::CatmullRom)) return Mix(pts[seg], pts[seg + 1], t);
    // At either end of the path the end point itself stands for the neighbour beyond it. The curve
    // passes through p1 at t = 0 and p2 at t = 1, so it goes through each waypoint.
    const glm::vec3 p0 = pts[std::max(seg - 1, 0)], p1 = pts[seg], p2 = pts[seg + 1],
                    p3 = pts[std::min(seg + 2, last)];
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.f * p1 + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
  }
  // The point at `fraction` (0..1) of the path's length.
  static glm::vec3 PathPoint(const PathData& d, float fraction) {
    const float total = d.dist.empty() ? 0.f : d.dist.back();
    // Also covers a path with no length, which has no sample pair to search, and gives the exact
    // last point at the end.
    if (!(total > 0) || fraction >= 1.f) return d.points.empty() ? glm::vec3(0) : d.points.back();
    const float at = std::clamp(fraction, 0.f, 1.f) * total;
    const size_t n = d.dist.size();
    // Finds the sample pair around at. With dist {0, 2, 6} and fraction 0.5, at is 3, the search
    // gives 2, and j becomes 1; f is then (3 - 2) / 4 = 0.25. Going by length keeps the speed even
    // whatever the spacing of the waypoints.
    size_t j = static_cast<size_t>(std::upper_bound(d.dist.begin(), d.dist.end(), at) - d.dist.begin());
    j = std::clamp<size_t>(j, 1, n - 1) - 1;
    const float span = d.dist[j + 1] - d.dist[j];
    const float f = span > 0 ? (at - d.dist[j]) / span : 0.f;
    return CurvePoint(d, d.param[j] + (d.param[j + 1] - d.param[j]) * f);
  }
  static void StartPath(TweenSystem& sys, Slot& s, Handleable* h) {
    PathData& d = PathOf(sys, s);
    // Replaces the zero put there by Path, and must come before sampling, as the first segment is
    // measured from it.
    d.points[0] = TransformOf(h).position();
    const int segments = static_cast<int>(d.points.size()) - 1;
    // A straight segment needs one sample, as a single chord is its length. A curve is measured by
    // chords between samples: 3 segments at resolution 10 give 31 entries, counting the one for
    // the start.
    const int per = d.type == static_cast<uint8_t>(PathType::CatmullRom) ? d.resolution : 1;
    d.dist.clear();
    d.param.clear();
    const size_t samples = static_cast<size_t>(std::max(segments, 0)) * static_cast<size_t>(std::max(per, 1)) + 1;
    d.dist.reserve(samples);
    d.param.reserve(samples);
    d.dist.push_back(0);
    d.param.push_back(0);
    glm::vec3 prev = d.points[0];
    for (int seg = 0; seg < segments; ++seg) {
      for (int k = 1; k <= per; ++k) {
        const float param = static_cast<float>(seg) + static_cast<float>(k) / static_cast<float>(per);
        const glm::vec3 p = CurvePoint(d, param);
        d.dist.push_back(d.dist.back() + glm::length(p - prev));
        d.param.push_back(param);
        prev = p;
      }
    }
  }
  static void ApplyPath(TweenSystem& sys, Slot& s, Handleable* h, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    const PathData& d = PathOf(sys, s);
    const float u = std::clamp(pr.eased, 0.f, 1.f);
    const glm::vec3 at = PathPoint(d, u);
    Transform& t = TransformOf(h);
    // Later passes that carry on from the last one shift the whole path by its start-to-end offset
    // per pass.
    t.SetPosition(at + (d.points.back() - d.points.front()) * pr.passOffset);
    if (!(d.lookAhead > 0)) return;
    // Face the way of travel: towards a point ahead, or near an end from a point behind.
    const float sign = pr.backward ? -1.f : 1.f;
    // At u = 0.95 with lookAhead 0.1 the point ahead would be at 1.05, off the path, so the
    // direction is taken from the point at 0.85 to here. On a backward pass the sign flips both.
    const float ahead = u + sign * d.lookAhead;
    glm::vec3 dir;
    if (ahead >= 0.f && ahead <= 1.f) dir = PathPoint(d, ahead) - at;
    else dir = at - PathPoint(d, u - sign * d.lookAhead);
    if (glm::dot(dir, dir) > 1e-12f) t.SetRotation(LookRotation(dir, d.up));
  }
  // Returns the PathData to the pool; its vectors keep their storage for the next path. Clearing
  // aux makes a second call do nothing.
  static void ReleasePath(TweenSystem& sys, Slot& s) {
    if (!s.aux) return;
    sys.freePaths_.push_back(s.aux - 1);
    s.aux = 0;
  }

  // The order is start, apply, release. Payloads sit inside the slot, so release is null except
  // for paths, which hold a pooled entry.
  static constexpr Ops kMove{&StartMove, &ApplyMove, nullptr};
  static constexpr Ops kMoveLocal{&StartMoveLocal, &ApplyMoveLocal, nullptr};
  static constexpr Ops kScale{&StartScale, &ApplyScale, nullptr};
  static constexpr Ops kScaleAxis{&StartScaleAxis, &ApplyScaleAxis, nullptr};
  static constexpr Ops kEuler{&StartEuler, &ApplyEuler, nullptr};
  static constexpr Ops kEulerLocal{&StartEulerLocal, &ApplyEulerLocal, nullptr};
  static constexpr Ops kQuat{&StartQuat, &ApplyQuat, nullptr};
  static constexpr Ops kQuatLocal{&StartQuatLocal, &ApplyQuatLocal, nullptr};
  static constexpr Ops kMoveBy{&StartBlend, &ApplyMoveBy, nullptr};
  static constexpr Ops kScaleBy{&StartBlend, &ApplyScaleBy, nullptr};
  static constexpr Ops kRotateBy{&StartRotateBy, &ApplyRotateBy, nullptr};
  static constexpr Ops kLook{&StartLook, &ApplyLook, nullptr};
  static constexpr Ops kPunch{&StartPunch, &ApplyPunch, nullptr};
  static constexpr Ops kShake{&StartShake, &ApplyShake, nullptr};
  static constexpr Ops kPath{&StartPath, &ApplyPath, &ReleasePath};

  // Copies the payload into the slot's raw bytes. No destructor is run for it, so payload types
  // must hold plain values and own nothing.
  template <class P>
  static Tween Make(TweenSystem& sys, Transform& t, const Ops* ops, float duration, const P& payload,
                    uint32_t aux = 0) {
    static_assert(sizeof(P) <= kPayloadSize && alignof(P) <= 16);
    uint32_t i;
    Slot& s = New(sys, t, ops, duration, &i);
    ::new (static_cast<void*>(s.payload)) P(payload);
    // Set after New, because NewSlot resets aux to 0.
    s.aux = aux;
    return Tween(sys.KeyOf(i));
  }
};

}  // namespace tween_detail

using TT = TransformTweens;

Tween TweenSystem::Move(Transform& t, glm::vec3 to, float duration) {
  return TT::Make(*this, t, &TT::kMove, duration, VecPair{glm::vec3(0), Finite(to)});
}
Tween TweenSystem::MoveLocal(Transform& t, glm::vec3 to, float duration) {
  return TT::Make(*this, t, &TT::kMoveLocal, duration, VecPair{glm::vec3(0), Finite(to)});
}
Tween TweenSystem::Rotate(Transform& t, glm::vec3 euler, float duration, RotateMode mode) {
  return TT::Make(*this, t, &TT::kEuler, duration, VecPair{glm::vec3(0), Finite(euler)},
                  static_cast<uint32_t>(mode));
}
Tween TweenSystem::RotateLocal(Transform& t, glm::vec3 euler, float duration, RotateMode mode) {
  return TT::Make(*this, t, &TT::kEulerLocal, duration, VecPair{glm::vec3(0), Finite(euler)},
                  static_cast<uint32_t>(mode));
}
Tween TweenSystem::Rotate(Transform& t, glm::quat to, float duration) {
  return TT::Make(*this, t, &TT::kQuat, duration, QuatPair{glm::quat(1, 0, 0, 0), to});
}
Tween TweenSystem::RotateLocal(Transform& t, glm::quat to, float duration) {
  return TT::Make(*this, t, &TT::kQuatLocal, duration, QuatPair{glm::quat(1, 0, 0, 0), to});
}
Tween TweenSystem::Scale(Transform& t, glm::vec3 to, float duration) {
  return TT::Make(*this, t, &TT::kScale, duration, VecPair{glm::vec3(0), Finite(to)});
}
Tween TweenSystem::Scale(Transform& t, float to, float duration) {
  return Scale(t, glm::vec3(to), duration);
}
// Clamping axis keeps the index into the vec3 valid: 5 is treated as 2, -1 as 0.
Tween TweenSystem::ScaleAxis(Transform& t, int axis, float to, float duration) {
  return TT::Make(*this, t, &TT::kScaleAxis, duration,
                  AxisPair{0, std::isfinite(to) ? to : 0.f, std::clamp(axis, 0, 2)});
}
Tween TweenSystem::MoveBy(Transform& t, glm::vec3 delta, float duration) {
  return TT::Make(*this, t, &TT::kMoveBy, duration, Blend{Finite(delta), glm::vec3(0)});
}
Tween TweenSystem::ScaleBy(Transform& t, glm::vec3 delta, float duration) {
  return TT::Make(*this, t, &TT::kScaleBy, duration, Blend{Finite(delta), glm::vec3(0)});
}
Tween TweenSystem::RotateBy(Transform& t, glm::vec3 euler, float duration) {
  return TT::Make(*this, t, &TT::kRotateBy, duration,
                  BlendRotation{glm::quat(1, 0, 0, 0), Finite(euler)});
}
Tween TweenSystem::LookAt(Transform& t, glm::vec3 point, float duration, glm::vec3 up) {
  const glm::quat id(1, 0, 0, 0);
  return TT::Make(*this, t, &TT::kLook, duration, Look{id, id, Finite(point), Finite(up)});
}

namespace {
// vibrato is at least 1, since 0 would make the sine flat and the punch invisible. A non-finite
// elasticity counts as 1, a full backward swing.
Punch MakePunch(glm::vec3 strength, int vibrato, float elasticity) {
  return Punch{glm::quat(1, 0, 0, 0), glm::vec3(0), Finite(strength), std::clamp(vibrato, 1, 1000),
               std::isfinite(elasticity) ? std::clamp(elasticity, 0.f, 1.f) : 1.f};
}
Shake MakeShake(glm::vec3 strength, const ShakeOptions& o, uint32_t seed) {
  return Shake{glm::quat(1, 0, 0, 0), glm::vec3(0), Finite(strength), std::clamp(o.vibrato, 1, 1000),
               std::isfinite(o.randomness) ? std::clamp(o.randomness, 0.f, 180.f) : 90.f, seed,
               o.fadeOut};
}
}  // namespace

Tween TweenSystem::PunchPosition(Transform& t, glm::vec3 strength, float duration, int vibrato,
                                 float elasticity) {
  // Linear replaces the default ease, because PunchWave already fades and an ease on top would
  // stretch its swings unevenly.
  return TT::Make(*this, t, &TT::kPunch, duration, MakePunch(strength, vibrato, elasticity), 0)
      .SetEase(Ease::Linear);
}
Tween TweenSystem::PunchRotation(Transform& t, glm::vec3 strength, float duration, int vibrato,
                                 float elasticity) {
  return TT::Make(*this, t, &TT::kPunch, duration, MakePunch(strength, vibrato, elasticity), 1)
      .SetEase(Ease::Linear);
}
Tween TweenSystem::PunchScale(Transform& t, glm::vec3 strength, float duration, int vibrato,
                              float elasticity) {
  return TT::Make(*this, t, &TT::kPunch, duration, MakePunch(strength, vibrato, elasticity), 2)
      .SetEase(Ease::Linear);
}
Tween TweenSystem::ShakePosition(Transform& t, glm::vec3 strength, float duration,
                                 ShakeOptions options) {
  // Counting up before mixing gives successive shakes unrelated seeds, while a run that makes the
  // same calls from the same shakeSeed_ gets the same shakes.
  const uint32_t seed = static_cast<uint32_t>(Mix64(++shakeSeed_));
  return TT::Make(*this, t, &TT::kShake, duration, MakeShake(strength, options, seed), 0)
      .SetEase(Ease::Linear);
}
Tween TweenSystem::ShakePosition(Transform& t, float strength, float duration,
                                 ShakeOptions options) {
  return ShakePosition(t, glm::vec3(strength), duration, options);
}
Tween TweenSystem::ShakeRotation(Transform& t, glm::vec3 strength, float duration,
                                 ShakeOptions options) {
  const uint32_t seed = static_cast<uint32_t>(Mix64(++shakeSeed_));
  return TT::Make(*this, t, &TT::kShake, duration, MakeShake(strength, options, seed), 1)
      .SetEase(Ease::Linear);
}
Tween TweenSystem::ShakeRotation(Transform& t, float strength, float duration,
                                 ShakeOptions options) {
  return ShakeRotation(t, glm::vec3(strength), duration, options);
}

// Stocks the pool so that early paths rarely allocate: 256 samples cover 25 curved segments at
// resolution 10, which take 251. Bigger paths just grow their vectors.
void TweenSystem::MakeRoomForPaths() {
  constexpr int kReadyPaths = 8;
  constexpr size_t kReadyPoints = 16, kReadySamples = 256;
  for (int i = 0; i < kReadyPaths; ++i) {
    const uint32_t d = paths_.Grow(freePaths_);
    paths_[d].points.reserve(kReadyPoints);
    paths_[d].dist.reserve(kReadySamples);
    paths_[d].param.reserve(kReadySamples);
    freePaths_.push_back(d);
  }
}

Tween TweenSystem::Path(Transform& t, std::span<const glm::vec3> waypoints, float duration,
                        const PathOptions& options) {
  uint32_t d;
  if (!freePaths_.empty()) {
    d = freePaths_.back();
    freePaths_.pop_back();
  } else {
    d = paths_.Grow(freePaths_);
  }
  PathData& data = paths_[d];
  data.points.clear();
  data.points.reserve(waypoints.size() + 1);
  data.points.push_back(glm::vec3(0));  // the start, filled in when the tween starts
  for (const glm::vec3& p : waypoints) data.points.push_back(Finite(p));
  data.type = static_cast<uint8_t>(options.type);
  data.resolution = std::clamp(options.resolution, 1, 100);
  data.lookAhead = std::isfinite(options.lookAhead) ? std::min(options.lookAhead, 1.f) : 0.f;
  data.up = Finite(options.up);
  // The index is stored plus one, so that aux 0 can mean no path in ReleasePath.
  return TT::Make(*this, t, &TT::kPath, duration, PathTween{0}, d + 1);
}

}  // namespace eng
