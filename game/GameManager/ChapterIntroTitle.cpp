/*
 * Polls the game manager's chapter index and formats the title when it differs from the last one.
 */
#include "ChapterIntroTitle.h"

#include "GameManager.h"
#include "engine/data/format.h"

void ChapterIntroTitle::Reflect(eng::TypeBuilder<ChapterIntroTitle>& t) {
  t.Menu("Game/Chapter Intro Title");
  t.Field("title", &ChapterIntroTitle::title);
  t.Field("format", &ChapterIntroTitle::format);
}

void ChapterIntroTitle::Refresh() {
  GameManager* gm = GameManager::Instance();
  eng::UiText* text = title.get();
  // Returns before shownChapter_ is set, so a missing manager or text is retried on the next call.
  if (!gm || !text) return;
  const int chapter = gm->GetCurrentChapter();
  if (chapter == shownChapter_) return;
  shownChapter_ = chapter;
  // Index 0 gives {1} = 1; INT32_MAX stays as it is, since adding 1 would overflow.
  std::string wanted = eng::Format(format, gm->GetCurrentChapterName(), chapter < INT32_MAX ? chapter + 1 : chapter);
  if (wanted != text->text) text->SetText(std::move(wanted));
}
