// Transforms: the world pose a transform keeps between questions is always the one its parents'
// chain gives afresh, to the bit, whatever was moved, scaled, reparented or freed in between.
#include <gtest/gtest.h>

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/field_traits.h"
#include "engine/core/scene.h"
#include "engine/math/random.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// The world pose worked out from the local values up the whole chain, with nothing kept.
glm::mat4 Matrix(const Transform& t) {
  glm::mat4 m = glm::translate(glm::mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                glm::scale(glm::mat4(1), t.localScale());
  if (const Transform* p = t.parent()) return Matrix(*p) * m;
  return m;
}
glm::vec3 Position(const Transform& t) {
  if (const Transform* p = t.parent()) return glm::vec3(Matrix(*p) * glm::vec4(t.localPosition(), 1));
  return t.localPosition();
}
glm::quat Rotation(const Transform& t) {
  if (const Transform* p = t.parent()) return Rotation(*p) * t.localRotation();
  return t.localRotation();
}
glm::vec3 Scale(const Transform& t) {
  if (const Transform* p = t.parent()) return Scale(*p) * t.localScale();
  return t.localScale();
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class TransformTest : public testing_support::EngineTest {
 protected:
  std::vector<Ref<Object>> objects;

  std::vector<Object*> Live() {
    std::vector<Object*> out;
    for (auto& r : objects)
      if (Object* o = r.get()) out.push_back(o);
    return out;
  }
  glm::vec3 Vec(Random& r, float lo, float hi) { return {r.Range(lo, hi), r.Range(lo, hi), r.Range(lo, hi)}; }

  // Asks every live object for its world pose in an order and a selection drawn from `r` (so a
  // child is often asked before its parents), and compares each answer with the chain's.
  void Check(Random& r, int step) {
    std::vector<Object*> live = Live();
    for (size_t i = live.size(); i > 1; --i)
      std::swap(live[i - 1], live[static_cast<size_t>(r.Range(0, static_cast<int>(i)))]);
    for (Object* o : live) {
      const Transform& t = o->transform();
      const std::string at = "step " + std::to_string(step) + ", " + o->path();
      switch (r.Range(0, 6)) {
        case 0:
          EXPECT_TRUE(SameBits(t.localToWorld(), Matrix(t))) << at;
          break;
        case 1:
          EXPECT_TRUE(SameBits(t.position(), Position(t))) << at;
          break;
        case 2:
          EXPECT_TRUE(SameBits(t.rotation(), Rotation(t))) << at;
          break;
        case 3:
          EXPECT_TRUE(SameBits(t.lossyScale(), Scale(t))) << at;
          break;
        case 4:
          EXPECT_TRUE(SameBits(t.worldToLocal(), glm::inverse(Matrix(t)))) << at;
          break;
        default:
          break;  // not asked this time: its parts stay as they were
      }
    }
  }
};

TEST_F(TransformTest, TheWorldPoseKeptIsTheChainsAfreshAfterEveryChange) {
  Random r(7);
  for (int i = 0; i < 16; ++i) {
    Transform* parent =
        i > 0 && r.Range(0, 4) > 0 ? &objects[static_cast<size_t>(r.Range(0, i))]->transform() : nullptr;
    Object& o = engine->CreateObject("O" + std::to_string(i), parent);
    o.transform().SetLocalPosition(Vec(r, -5, 5));
    o.transform().SetLocalEulerAngles(Vec(r, -180, 180));
    o.transform().SetLocalScale(Vec(r, 0.5f, 2));
    objects.emplace_back(&o);
  }
  Check(r, -1);
  for (int step = 0; step < 600 && !HasFailure(); ++step) {
    std::vector<Object*> live = Live();
    ASSERT_FALSE(live.empty());
    Object& o = *live[static_cast<size_t>(r.Range(0, static_cast<int>(live.size())))];
    Transform& t = o.transform();
    switch (r.Range(0, 11)) {
      case 0:
        t.SetLocalPosition(Vec(r, -5, 5));
        break;
      case 1:
        t.SetLocalEulerAngles(Vec(r, -180, 180));
        break;
      case 2:
        t.SetLocalScale(Vec(r, 0.5f, 2));
        break;
      case 3:
        t.SetPosition(Vec(r, -5, 5));
        break;
      case 4:
        t.SetRotation(detail::EulerDegreesToQuat(Vec(r, -180, 180)));
        break;
      case 5:
        t.Translate(Vec(r, -1, 1), r.Range(0, 2) == 0);
        break;
      case 6:
        t.Rotate(Vec(r, -30, 30), r.Range(0, 2) == 0);
        break;
      case 7: {  // under another object (or to the root), keeping the world pose or not
        Object& to = *live[static_cast<size_t>(r.Range(0, static_cast<int>(live.size())))];
        t.SetParent(r.Range(0, 5) == 0 ? nullptr : &to.transform(), r.Range(0, 2) == 0);
        break;
      }
      case 8:
        t.SetSiblingIndex(r.Range(0, 3));
        break;
      case 9:  // a subtree freed, a fresh object in its place under one that is left
        if (live.size() > 6) {
          engine->DestroyImmediate(&o);
          std::vector<Object*> left = Live();
          Object& n = engine->CreateObject(
              "N" + std::to_string(step),
              &left[static_cast<size_t>(r.Range(0, static_cast<int>(left.size())))]->transform());
          n.transform().SetLocalPosition(Vec(r, -5, 5));
          objects.emplace_back(&n);
        }
        break;
      default:
        t.LookAt(Vec(r, -5, 5));
        break;
    }
    Check(r, step);
  }
}

// A parent moved after its child's pose was asked for: the child's next answer follows it.
TEST_F(TransformTest, AChildFollowsAParentMovedAfterItWasAsked) {
  Object& a = engine->CreateObject("A");
  Object& b = engine->CreateObject("B", &a.transform());
  Object& c = engine->CreateObject("C", &b.transform());
  c.transform().SetLocalPosition({1, 0, 0});
  EXPECT_EQ(c.transform().position(), glm::vec3(1, 0, 0));
  a.transform().SetLocalPosition({0, 2, 0});
  EXPECT_EQ(c.transform().position(), glm::vec3(1, 2, 0));
  b.transform().SetLocalScale({3, 3, 3});
  EXPECT_EQ(c.transform().position(), glm::vec3(3, 2, 0));
  EXPECT_EQ(c.transform().lossyScale(), glm::vec3(3));
  Object& d = engine->CreateObject("D");
  d.transform().SetLocalPosition({0, 0, 5});
  b.transform().SetParent(&d.transform(), false);
  EXPECT_EQ(c.transform().position(), glm::vec3(3, 0, 5));
}

}  // namespace
