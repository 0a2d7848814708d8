#pragma once
// One chapter: a display name and its ordered level templates.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/data/loader.h"

class ChapterData : public eng::Record {
 public:
  static void Reflect(eng::TypeBuilder<ChapterData>& t) {
    t.Menu("Game/Chapter Data").AssetName("Chapter");
    t.Field("chapterName", &ChapterData::chapterName);
    t.Field("levelTemplates", &ChapterData::levelTemplates);
  }

  const std::string& ChapterName() const { return chapterName; }
  const std::vector<std::shared_ptr<eng::Template>>& LevelTemplates() const { return levelTemplates; }
  int LevelCount() const { return static_cast<int>(levelTemplates.size()); }
  // Null when index is negative or not below the count (or that template failed to load).
  const eng::Template* GetLevelTemplate(int index) const {
    if (index < 0 || index >= LevelCount()) return nullptr;
    return levelTemplates[static_cast<size_t>(index)].get();
  }

  std::string chapterName;
  std::vector<std::shared_ptr<eng::Template>> levelTemplates;
};
