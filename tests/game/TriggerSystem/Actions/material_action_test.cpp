// The material action: colours and floats set or tweened on the renderer's own instance,
// textures, material swaps, what it records and what a reset writes back.
#include "media_fixture.h"

#include "TriggerSystem/Actions/MaterialAction.h"
#include "engine/core/engine.h"
#include "engine/math/ease.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"

namespace media_test {
namespace {

using Kind = MaterialActionType;

// Every object made through MakeAction starts with the same `shared` pointer in slot 0, so a write
// that leaks past one renderer's own instance shows up in `shared` or in another object's slot.
class MaterialActionTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    shared = std::make_shared<eng::Material>();
    // Red, green and blue differ from each other and from 0 and 1, so a swapped or skipped channel
    // cannot pass unnoticed. Other properties stay unset; the missing-property and texture tests
    // depend on that.
    shared->SetColor("_Color", {0.2f, 0.4f, 0.6f, 1});
    shared->SetFloat("_Glossiness", 0.25f);
  }
  // A renderer whose slot 0 holds the shared material, with an action on the same object.
  MaterialAction& MakeAction(Kind kind, const std::string& name = "Block") {
    eng::Object& o = engine->CreateObject(name);
    o.AddComponent<eng::MeshRenderer>()->SetSharedMaterials({shared});
    // The action takes its renderer on its first frame, so tests set the fields, run Frames(1) and
    // only then fire.
    auto* a = o.AddComponent<MaterialAction>();
    a->actionType = kind;
    return *a;
  }
  static eng::MeshRenderer& Renderer(MaterialAction& a) { return *a.object().GetComponent<eng::MeshRenderer>(); }
  // Looks the slot up again on each call, because the first frame puts an instance in place of the
  // shared material; a reference kept from before would still show the shared one. The index must
  // exist, as nothing checks it.
  static eng::Material& Slot(MaterialAction& a, size_t i = 0) { return *Renderer(a).sharedMaterials()[i]; }
  static void ExpectColor(eng::Color got, eng::Color want, float tol = 1e-4f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
  }

  std::shared_ptr<eng::Material> shared;
};

TEST_F(MaterialActionTest, DefaultsTweenThisRenderersColourToWhite) {
  MaterialAction& a = MakeAction(Kind::SetColor);
  MaterialAction& neighbour = MakeAction(Kind::SetColor, "Neighbour");
  Frames(1);
  EXPECT_EQ(a.targetRenderer.get(), &Renderer(a));
  ExpectColor(a.originalColor(), {0.2f, 0.4f, 0.6f, 1});
  Fire(a);
  Run(0.5f);
  // OutQuad at half time gives 0.75, so the expected colour is (0.8, 0.85, 0.9): red, for example,
  // is 0.2 + 0.8 * 0.75.
  const float k = eng::Evaluate(eng::Ease::OutQuad, 0.5f);
  ExpectColor(Slot(a).GetColor("_Color"), {0.2f + 0.8f * k, 0.4f + 0.6f * k, 0.6f + 0.4f * k, 1}, 0.02f);
  // Brings the total to 1.1 s, past the end of the one-second tween, so the exact target can be
  // expected.
  Run(0.6f);
  ExpectColor(Slot(a).GetColor("_Color"), {1, 1, 1, 1});
  // The shared material and the other renderer that uses it are untouched.
  ExpectColor(shared->GetColor("_Color"), {0.2f, 0.4f, 0.6f, 1});
  ExpectColor(Renderer(neighbour).sharedMaterials()[0]->GetColor("_Color"), {0.2f, 0.4f, 0.6f, 1});
  EXPECT_NE(Renderer(a).sharedMaterials()[0], shared);
}

TEST_F(MaterialActionTest, StartTriggeredValuesAreRecordedFirstAndResetsBringThemBack) {
  MaterialAction& colour = MakeAction(Kind::FadeAlpha, "Fader");
  // No Fire call follows: the first frame both records the original and fires. Reading 0.25 as the
  // original while the slot already holds 0.9 shows that the recording came first.
  colour.startTriggered = true;
  colour.colorValue = {1, 0, 0, 0};
  colour.duration = 0.5f;
  MaterialAction& gloss = MakeAction(Kind::SetFloat, "Gloss");
  gloss.startTriggered = true;
  gloss.propertyName = "_Glossiness";
  gloss.floatValue = 0.9f;
  gloss.animate = false;
  Frames(1);
  EXPECT_FLOAT_EQ(gloss.originalFloat(), 0.25f);
  EXPECT_FLOAT_EQ(Slot(gloss).GetFloat("_Glossiness"), 0.9f);  // at once
  Run(0.6f);
  ExpectColor(Slot(colour).GetColor("_Color"), {1, 0, 0, 0});  // every channel, alpha too
  colour.OnTriggerReset();
  gloss.OnTriggerReset();
  EXPECT_FLOAT_EQ(Slot(gloss).GetFloat("_Glossiness"), 0.25f);
  // Half of the 0.5 s way back. The bounds are loose, since they need only show that alpha has
  // left 0 and not yet reached 1; the gloss reset above, with animate off, was immediate.
  Run(0.25f);
  EXPECT_GT(Slot(colour).GetColor("_Color").a, 0.05f);  // tweening back
  EXPECT_LT(Slot(colour).GetColor("_Color").a, 0.95f);
  Run(0.3f);
  ExpectColor(Slot(colour).GetColor("_Color"), {0.2f, 0.4f, 0.6f, 1});
}

// Neither property exists on the shared material, so the recorded originals stay zero. The reset
// writes those zeros and does not remove the property again.
TEST_F(MaterialActionTest, AMissingPropertyRecordsNothingAndAResetWritesZeros) {
  MaterialAction& tint = MakeAction(Kind::SetColor, "Tint");
  tint.propertyName = "_RimColor";
  tint.animate = false;
  tint.colorValue = {0.5f, 0.5f, 0.5f, 1};
  MaterialAction& glow = MakeAction(Kind::SetFloat, "Glow");
  glow.propertyName = "_Pulse";
  glow.duration = 0;  // no length: at once even when animated
  Frames(1);
  Fire(tint);
  Fire(glow);
  ExpectColor(Slot(tint).GetColor("_RimColor"), {0.5f, 0.5f, 0.5f, 1});
  EXPECT_FLOAT_EQ(Slot(glow).GetFloat("_Pulse"), 1);
  tint.OnTriggerReset();
  glow.OnTriggerReset();
  EXPECT_TRUE(Slot(tint).HasProperty("_RimColor"));
  ExpectColor(Slot(tint).GetColor("_RimColor"), {0, 0, 0, 0});
  EXPECT_FLOAT_EQ(Slot(glow).GetFloat("_Pulse"), 0);
}

TEST_F(MaterialActionTest, ASecondFiringTweensOnFromWhereTheFirstStood) {
  MaterialAction& a = MakeAction(Kind::SetFloat);
  a.propertyName = "_Glossiness";
  a.floatValue = 1;
  // Linear keeps the sums simple: halfway from 0.25 to 1 is 0.625.
  a.easeType = eng::Ease::Linear;
  Frames(1);
  Fire(a);
  Run(0.5f);
  const float mid = Slot(a).GetFloat("_Glossiness");
  EXPECT_NEAR(mid, 0.625f, 0.03f);
  a.floatValue = 0;
  Fire(a);
  Run(0.5f);
  // Starting from about 0.625, halfway to 0 is about 0.31. A restart from the recorded 0.25 would
  // give 0.125, and a first tween still running would pull the value toward 1.
  EXPECT_NEAR(Slot(a).GetFloat("_Glossiness"), mid * 0.5f, 0.03f);
  Run(0.6f);
  EXPECT_FLOAT_EQ(Slot(a).GetFloat("_Glossiness"), 0);
}

TEST_F(MaterialActionTest, SwapsPutTheRecordedInstanceBackAndTexturesStay) {
  MaterialAction& swap = MakeAction(Kind::SwapMaterial);
  auto other = std::make_shared<eng::Material>();
  Frames(1);
  // An owning copy, so the recorded instance stays alive for the comparisons while the slot holds
  // `other`.
  const std::shared_ptr<eng::Material> recorded = swap.originalMaterial();
  ASSERT_TRUE(recorded);
  // The recorded material belongs to this renderer, so a reset puts back its instance and not the
  // shared material.
  EXPECT_EQ(recorded->instanceOwner(), Renderer(swap).handleId());
  Fire(swap);  // without a new material: nothing
  EXPECT_EQ(Renderer(swap).sharedMaterials()[0], recorded);
  swap.newMaterial = other;
  Fire(swap);
  EXPECT_EQ(Renderer(swap).sharedMaterials()[0], other);
  swap.OnTriggerReset();
  EXPECT_EQ(Renderer(swap).sharedMaterials()[0], recorded);

  MaterialAction& paint = MakeAction(Kind::SetTexture, "Painted");
  paint.propertyName = "_MainTex";
  Frames(1);
  Fire(paint);  // without a texture: nothing
  EXPECT_FALSE(Slot(paint).HasProperty("_MainTex"));
  paint.textureValue = eng::Texture::Solid(2, 2, 0xFF0000FFu);
  Fire(paint);
  EXPECT_EQ(Slot(paint).GetTexture("_MainTex"), paint.textureValue);
  paint.OnTriggerReset();
  // Unlike the swap, a texture has no recorded original to return to, so the reset leaves it in
  // the slot.
  EXPECT_EQ(Slot(paint).GetTexture("_MainTex"), paint.textureValue);
}

TEST_F(MaterialActionTest, WithoutARendererOrSlotNothingHappens) {
  // Fired before its first frame: no renderer yet.
  MaterialAction& early = MakeAction(Kind::SetColor, "Early");
  // With animate off a write would land at once, so the unchanged colour right after the firing
  // proves that none was made.
  early.animate = false;
  Fire(early);
  ExpectColor(Slot(early).GetColor("_Color"), {0.2f, 0.4f, 0.6f, 1});
  EXPECT_EQ(Renderer(early).sharedMaterials()[0], shared);

  MaterialAction& bare = *engine->CreateObject("Bare").AddComponent<MaterialAction>();
  struct Case {
    int index;
    Kind kind;
  };
  std::vector<MaterialAction*> outOfRange;
  // The renderer has one slot, so 1 is just past the end, 5 far past it and -1 below it.
  for (const Case c : {Case{1, Kind::SetColor}, Case{-1, Kind::SetFloat}, Case{5, Kind::SwapMaterial}}) {
    MaterialAction& a = MakeAction(c.kind, "Slot" + std::to_string(c.index));
    a.materialIndex = c.index;
    // Gives the swap case something to put in, so that only the bad index can hold it back.
    a.newMaterial = std::make_shared<eng::Material>();
    a.animate = false;
    outOfRange.push_back(&a);
  }
  Frames(1);
  EXPECT_FALSE(bare.targetRenderer);
  Fire(bare);
  bare.OnTriggerReset();
  for (MaterialAction* a : outOfRange) {
    SCOPED_TRACE(a->object().name());
    EXPECT_FALSE(a->originalMaterial());
    Fire(*a);
    a->OnTriggerReset();
    ASSERT_EQ(Renderer(*a).sharedMaterials().size(), 1u);
    // Still the very same pointer: with a bad index not even the first frame makes an instance.
    EXPECT_EQ(Renderer(*a).sharedMaterials()[0], shared);
  }
  // `bare` keeps the default animate setting, so it is the one here that could have left a tween
  // running.
  EXPECT_EQ(tweens->activeCount(), 0);
}

}  // namespace
}  // namespace media_test
