#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

// A loaded scene: it owns its root objects. The persistent scene holds the objects that
// survive scene loads.
class Scene {
 public:
  Scene(std::string name, int buildIndex, std::string path)
      : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int buildIndex() const { return buildIndex_; }  // -1 for scenes made at run time
  bool persistent() const { return persistent_; }
  // True while the scene is being freed (its objects' destroy hooks run during an unload or the
  // engine's shutdown), false for destructions inside a loaded scene.
  bool unloading() const { return unloading_; }
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  // Root objects' transforms in order, then each subtree depth-first.
  Object* FindByPath(std::string_view path) const;

 private:
  friend class Engine;
  friend class Object;
  friend class Transform;
  std::string name_;
  std::string path_;
  int buildIndex_;
  bool persistent_ = false;
  bool unloading_ = false;
  std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace eng
