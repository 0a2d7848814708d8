#pragma once
// Helpers shared by the widget tests: an engine with input and widget modules, and short ways
// to build widget trees in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_pointer_relay.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "support/fixture.h"

namespace ui_test {

class UiTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input = &engine->AddModule(std::make_unique<eng::Input>(*engine));
    ui = &eng::UiSystem::Of(*engine);
    input->SetPointerRouter(ui);
  }
  // A root canvas over the whole 540 × 960 screen at scale 1.
  eng::Object& Canvas(const std::string& name, int sortOrder = 0) {
    eng::Object& o = engine->CreateObject(name);
    auto* c = o.AddComponent<eng::UiCanvas>();
    c->sortOrder = sortOrder;
    o.AddComponent<eng::UiRect>();
    return o;
  }
  // A rectangle with equal anchors at `anchor`, a size and a position.
  eng::Object& Rect(const std::string& name, eng::Object& parent, glm::vec2 pos, glm::vec2 size,
                    glm::vec2 anchor = {0, 0}, glm::vec2 pivot = {0, 0}) {
    eng::Object& o = engine->CreateObject(name, &parent.transform());
    auto* r = o.AddComponent<eng::UiRect>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeOffset = size;
    return o;
  }
  // A rectangle from the bottom-left corner of its parent with an image on it.
  eng::Object& Image(const std::string& name, eng::Object& parent, glm::vec2 pos, glm::vec2 size) {
    eng::Object& o = Rect(name, parent, pos, size);
    o.AddComponent<eng::UiImage>();
    return o;
  }
  eng::UiButton& Button(const std::string& name, eng::Object& parent, glm::vec2 pos, glm::vec2 size) {
    return *Image(name, parent, pos, size).AddComponent<eng::UiButton>();
  }
  std::string HitName(glm::vec2 p) {
    eng::Object* o = ui->HitTest(p);
    return o ? o->name() : "-";
  }

  eng::Input* input = nullptr;
  eng::UiSystem* ui = nullptr;
};

}  // namespace ui_test
