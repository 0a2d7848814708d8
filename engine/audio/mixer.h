#pragma once
// The audio mixer asset: a tree of groups that sources output to, and exposed float parameters
// in decibels that set the groups' levels.
//
// File:
//   {"type": "AudioMixer",
//    "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"}, {"name": "SFX"}],
//    "parameters": [{"name": "MusicVolume", "value": 0, "group": "Music"}, ...]}
//
// Groups: the first group is the master; every other group has a parent declared before it (no
// parent given: the master). A mixer without groups gets a master named "Master".
// Parameters: a parameter with a group is a gain stage of that group; one without a group is a
// stored value only. Each stage at or below -80 dB, negative infinity included, silences its group
// whatever the group's other stages say (so an off switch stays off while a volume on the same group
// changes); a stage above +20 dB counts as +20 dB. What a source in a group hears is the product of
// the stages of the group and of all its ancestors.
// Problems in the file (unknown or late parents, duplicate names, unknown groups) are logged as
// errors naming the file and the entry; the entry then falls back as the message says.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"

namespace eng {

class AudioMixer : public Record {
 public:
  static constexpr float kSilenceDb = -80.f;
  static constexpr float kMaxDb = 20.f;

  struct Group {
    std::string name;
    std::string parent;  // empty: the master
    static void Reflect(TypeBuilder<Group>& t) {
      t.Field("name", &Group::name);
      t.Field("parent", &Group::parent);
    }
  };
  struct Parameter {
    std::string name;
    float value = 0;    // decibels
    std::string group;  // empty: acts on no group
    static void Reflect(TypeBuilder<Parameter>& t) {
      t.Field("name", &Parameter::name);
      t.Field("value", &Parameter::value);
      t.Field("group", &Parameter::group);
    }
  };
  static void Reflect(TypeBuilder<AudioMixer>& t) {
    t.Menu("Audio/Mixer").AssetName("Mixer");
    t.Field("groups", &AudioMixer::groups);
    t.Field("parameters", &AudioMixer::parameters);
  }

  // Sets an exposed parameter. False when the mixer has no parameter of that name or the value is
  // NaN (the parameter keeps its value). Negative infinity is allowed and means silence.
  bool SetFloat(const std::string& name, float decibels);
  bool GetFloat(const std::string& name, float& decibels) const;

  // Index of a group by exact name, or -1.
  int FindGroup(std::string_view name) const;
  // Linear gain a source in group `index` gets from the mixer (0 for silence); 1 for a bad index.
  float GroupGain(int index) const;
  // The group's own level in decibels: the sum of its stages (negative infinity when one is silent).
  float GroupLevelDb(int index) const;

  // Decibels to a linear factor under the rules above, and back (0 gives negative infinity).
  static float DbToGain(float decibels);
  static float GainToDb(float gain);

  // Checks the tree and links parents; runs after loading. Code that edits `groups` calls it too.
  void OnValidate() override;

  std::vector<Group> groups;
  std::vector<Parameter> parameters;

 private:
  float OwnGain(int index) const;
  std::vector<int> parentOf_;  // per group, -1 for the master
};

// Where a source sends its sound: a group of a mixer asset. JSON: "audio/main.json#SFX" or null
// (null: straight to the output, no mixer acts on it).
struct MixerGroupRef {
  std::shared_ptr<AudioMixer> mixer;
  std::string group;

  explicit operator bool() const { return mixer && mixer->FindGroup(group) >= 0; }
  // Linear gain of the group (1 without a mixer).
  float Gain() const;
  // "path#Group", or "" when unset.
  std::string Text() const;
  bool operator==(const MixerGroupRef& o) const { return mixer == o.mixer && group == o.group; }
};

template <>
struct FieldTraits<MixerGroupRef> {
  static std::string Name() { return "mixergroup"; }
  static void Read(MixerGroupRef& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p);
  static nlohmann::json Write(const MixerGroupRef& v, WriteContext&) {
    if (!v.mixer) return nullptr;
    return v.Text();
  }
  static Value ToValue(const MixerGroupRef& v) { return v.Text(); }
  static bool FromValue(MixerGroupRef&, const Value&) { return false; }
};

}  // namespace eng
