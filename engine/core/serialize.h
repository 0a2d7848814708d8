#pragma once
// Contexts that field traits read from and write to.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

class AssetDB;
class Component;
class Object;

// Where a value sits in the file being read: a chain of member names and list indices kept on
// the readers' stack, written out as a JSON pointer ("/components/2/speed") only when a problem
// is reported. A path refers to its parent and to the names it was given, so it lives only as
// long as the call it is made for: pass `p.Key("speed")` straight to the reader it is for.
class JsonPath {
 public:
  JsonPath() = default;  // the root
  // A pointer given as text (kept by reference: the text must outlive the path).
  JsonPath(const std::string& pointer) : text_(pointer) {}
  JsonPath(const char* pointer) : text_(pointer) {}
  // The node `node` inside the document `root`: its pointer is looked up when it is written.
  static JsonPath Of(const nlohmann::json& root, const nlohmann::json& node);

  // A member of the object here; "~" and "/" in its name are written "~0" and "~1".
  JsonPath Key(std::string_view name) const { return {this, Kind::Key, name, 0}; }
  // A member written as its name stands, unescaped.
  JsonPath Verbatim(std::string_view name) const { return {this, Kind::Verbatim, name, 0}; }
  // An element of the list here.
  JsonPath Index(size_t index) const { return {this, Kind::Index, {}, index}; }

  std::string str() const;

 private:
  enum class Kind : uint8_t { Text, Key, Verbatim, Index, Node };
  JsonPath(const JsonPath* parent, Kind kind, std::string_view text, size_t index)
      : parent_(parent), kind_(kind), text_(text), index_(index) {}
  void AppendTo(std::string& out) const;

  const JsonPath* parent_ = nullptr;
  Kind kind_ = Kind::Text;
  std::string_view text_;
  size_t index_ = 0;
  const nlohmann::json* root_ = nullptr;  // Node
  const nlohmann::json* node_ = nullptr;  // Node
};

class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Reports a problem at a place in the file being read.
  virtual void Error(const JsonPath& at, const std::string& message) = 0;
  // Passes on a problem found in another file this one refers to (the message names that file).
  virtual void Report(const std::string& message) { Error("", message); }
  // The object or component a local id of this file stands for ({nullptr, nullptr} if none).
  struct Target {
    Object* object = nullptr;
    Component* component = nullptr;
  };
  virtual Target Resolve(int64_t id) = 0;
  virtual AssetDB* assets() = 0;
};

class WriteContext {
 public:
  virtual ~WriteContext() = default;
  virtual nlohmann::json WriteRef(const Object* object, const Component* component) = 0;
};

// Writes references as the target's scene path (and type), for the inspector and logs.
class PathWriteContext : public WriteContext {
 public:
  nlohmann::json WriteRef(const Object* object, const Component* component) override;
};

}  // namespace eng
