#pragma once
// Copies of live scene objects (the run-time counterpart of instantiating a template).
//
// CloneObject builds a copy of `source` and its whole subtree under `parent` (at the root of the
// active scene when null), keeping each object's name, tag, layer, active flag and local pose,
// and each component's type, enabled flag and loadable fields (run-time state is not copied).
// References to objects and components inside the subtree point to their copies; references to
// anything outside point to the same targets as the source's. Creation and enable hooks run over
// the finished copy, as for a template instance. Components of unregistered types are left out
// with an error in the log.
#include "engine/core/object.h"

namespace eng {

class Engine;

Object* CloneObject(Engine& engine, const Object& source, Transform* parent = nullptr);

}  // namespace eng

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/loader.h"

namespace eng {

// A template's build worked out once from its file, for a caller that makes many copies of it
// (a prop scatter, a level rebuilt at every start): which keys an entry has, its pose, component
// types and ids, and where each field's value sits, for the template and the templates it
// nests. A copy made from it is the one Instantiate makes: the same objects and components made
// in the same order, each field read from the same value of the file, the same creation and
// enable hooks, and the same errors for a field that does not read (a missing asset, a
// reference to no id). A file with a problem of its own shape (an unknown key or field, a bad
// pose, layer or id, a nested template that does not load) is not worked out: its copies are
// built by Instantiate, which reports it.
class PreparedTemplate {
 public:
  struct Plan;
  // Null only when `tmpl` is null.
  static std::shared_ptr<const PreparedTemplate> Prepare(Engine& engine,
                                                         std::shared_ptr<const Template> tmpl);
  ~PreparedTemplate();

  const std::shared_ptr<const Template>& source() const { return source_; }
  // False when the file has a problem of its shape (above).
  bool workedOut() const { return plan_ != nullptr; }

  // Instantiate(engine, *source(), ...). A nested template the asset folder now loads otherwise
  // (its cache cleared since) is built from the file by Instantiate.
  Object* Instantiate(Engine& engine, std::optional<glm::vec3> position = {},
                      std::optional<glm::quat> rotation = {}, Transform* parent = nullptr,
                      std::vector<std::string>* errors = nullptr, BuildOptions options = {}) const;

 private:
  std::shared_ptr<const Template> source_;
  std::shared_ptr<const Plan> plan_;
};

// Instantiate through `prepared` when it was made for `tmpl`, else prepares it first into
// `prepared`, which the caller keeps for the copies that follow. Null when `tmpl` is.
Object* InstantiatePrepared(Engine& engine, const std::shared_ptr<const Template>& tmpl,
                            std::shared_ptr<const PreparedTemplate>& prepared,
                            std::optional<glm::vec3> position = {}, std::optional<glm::quat> rotation = {},
                            Transform* parent = nullptr, std::vector<std::string>* errors = nullptr);

}  // namespace eng
