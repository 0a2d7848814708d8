#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_text.h"

// The title of the chapter intro: keeps its text showing the current chapter's name (formatted
// by `format`, {0} = the chapter name, {1} = the chapter's number from 1) while it is active;
// the text is rewritten only when the chapter changes.
// The intro's animator, which the game manager triggers at the first level of every chapter,
// only moves and scales it.
class ChapterIntroTitle : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ChapterIntroTitle>& t);
  void Refresh();

  eng::Ref<eng::UiText> title;
  std::string format = "{0}";

 protected:
  void OnEnable() override {
    shownChapter_ = -1;
    Refresh();
  }
  void OnFrame() override { Refresh(); }

 private:
  int shownChapter_ = -1;  // the chapter the text was last written for
};
