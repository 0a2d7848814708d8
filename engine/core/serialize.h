#pragma once
// Contexts that field traits read from and write to.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class AssetDB;
class Component;
class Object;

class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Reports a problem at a JSON pointer of the file being read.
  virtual void Error(const std::string& pointer, const std::string& message) = 0;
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
