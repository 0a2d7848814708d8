// The widget demo scene (assets/scenes/ui_demo.json) loads, lays out, draws text and takes
// scripted presses, headless.
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "ui_test_support.h"

using namespace eng;

namespace ui_test {
namespace {

TEST_F(UiTest, TheDemoSceneDrawsItsTextAndTakesScriptedPresses) {
  MakeEngine(1, testing_support::RepoAssets());
  input = &engine->AddModule(std::make_unique<Input>(*engine));
  ui = &UiSystem::Of(*engine);
  ASSERT_NE(engine->LoadSceneFileNow("scenes/ui_demo.json"), nullptr);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
  const UiDrawList& dl = ui->BuildDrawList();
  int glyphs = 0;
  for (const UiQuad& q : dl.quads)
    if (const UiTexture* t = ui->textures().Get(q.texture); t && t->format == UiTexture::Format::Alpha8) ++glyphs;
  // "Bölüm Geçildi!", "Şimdi sıradaki seviye", "Oyna", "Müzik açık": 45 letters and marks.
  EXPECT_EQ(glyphs, 45);
  glm::vec2 play;
  ASSERT_TRUE(ui->ScreenPointOf(*engine->FindObjectByPath("Canvas/Panel/Play"), play));
  EXPECT_EQ(ui->HitTest(play)->name(), "Play");
  auto* music = engine->FindObjectByPath("Canvas/Panel/Music")->GetComponent<UiToggle>();
  ASSERT_TRUE(music->isOn());
  input->LoadScript("0 click Canvas/Panel/Music\n", "demo.input");
  Frames(3);
  EXPECT_FALSE(music->isOn());
}

}  // namespace
}  // namespace ui_test
