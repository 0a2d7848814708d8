/*
 * Turns the levels of a tree of groups, kept in decibels, into the one linear factor a source
 * plays at. OnValidate links groups to their parents by index, and GroupGain walks those links
 * upward, multiplying the stages it meets. Parameter values are read afresh on each query, so a
 * SetFloat counts from the next one without relinking, while a change to the groups needs
 * OnValidate again. MixerGroupRef looks its group up by name each time.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace eng {

bool AudioMixer::SetFloat(const std::string& name, float db) {
  if (std::isnan(db)) return false;
  // With duplicate names the first match is the one set and read, though OwnGain still applies
  // every parameter that names the group.
  for (auto& p : parameters)
    if (p.name == name) {
      p.value = db;
      return true;
    }
  return false;
}

bool AudioMixer::GetFloat(const std::string& name, float& db) const {
  for (auto& p : parameters)
    if (p.name == name) {
      db = p.value;
      return true;
    }
  return false;
}

int AudioMixer::FindGroup(std::string_view name) const {
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i].name == name) return static_cast<int>(i);
  return -1;
}

float AudioMixer::GroupLevelDb(int index) const {
  if (index < 0 || index >= static_cast<int>(groups.size())) return 0;
  const std::string& name = groups[static_cast<size_t>(index)].name;
  float sum = 0;
  for (auto& p : parameters) {
    // A group with an empty name would otherwise match the parameters that act on no group.
    if (p.group.empty() || p.group != name) continue;
    if (std::isnan(p.value) || p.value <= kSilenceDb) return -std::numeric_limits<float>::infinity();
    // Adding decibels multiplies gains: stages of -6 and -20 give -26 dB, a factor of about 0.05.
    sum += std::min(p.value, kMaxDb);
  }
  return sum;
}

float AudioMixer::OwnGain(int index) const {
  const std::string& name = groups[static_cast<size_t>(index)].name;
  float gain = 1;
  for (auto& p : parameters)
    if (!p.group.empty() && p.group == name) gain *= DbToGain(p.value);
  return gain;
}

float AudioMixer::GroupGain(int index) const {
  float gain = 1;
  // Walk up to the master; the step limit guards a tree edited in code without OnValidate.
  for (size_t steps = 0; index >= 0 && index < static_cast<int>(groups.size()) && steps <= groups.size();
       ++steps) {
    gain *= OwnGain(index);
    if (gain == 0) return 0;
    int parent = -1;
    // Groups added since the last OnValidate lie past the end of parentOf_, so their parent is
    // looked up by name.
    if (static_cast<size_t>(index) < parentOf_.size()) {
      parent = parentOf_[static_cast<size_t>(index)];
    } else if (index > 0) {
      const std::string& p = groups[static_cast<size_t>(index)].parent;
      parent = p.empty() ? 0 : FindGroup(p);
      // Only an earlier group can be a parent here, so the walk moves toward the front.
      if (parent >= index) parent = 0;
    }
    index = parent;
  }
  return gain;
}

float AudioMixer::DbToGain(float db) {
  if (std::isnan(db) || db <= kSilenceDb) return 0;
  if (db > kMaxDb) db = kMaxDb;
  return std::pow(10.f, db / 20.f);
}

float AudioMixer::GainToDb(float gain) {
  if (!(gain > 0)) return -std::numeric_limits<float>::infinity();
  return 20.f * std::log10(gain);
}

void AudioMixer::OnValidate() {
  auto fail = [&](const std::string& msg) { Log::Error("Audio mixer \"" + name() + "\": " + msg); };
  if (groups.empty()) groups.push_back({"Master", ""});
  parentOf_.assign(groups.size(), -1);
  for (size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    for (size_t k = 0; k < i; ++k)
      if (groups[k].name == g.name) fail("duplicate group \"" + g.name + "\" (groups/" + std::to_string(i) + ")");
    if (i == 0) {
      if (!g.parent.empty()) fail("the master group \"" + g.name + "\" cannot have a parent");
      continue;
    }
    int parent = g.parent.empty() ? 0 : FindGroup(g.parent);
    // Requiring a smaller index rules out cycles: a group naming itself or a later one goes to 0,
    // so GroupGain's walk reaches the master.
    if (parent < 0 || parent >= static_cast<int>(i)) {
      fail("group \"" + g.name + "\" (groups/" + std::to_string(i) + ") has parent \"" + g.parent +
           "\", which is not a group declared before it; it goes under the master");
      parent = 0;
    }
    parentOf_[i] = parent;
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    Parameter& p = parameters[i];
    std::string where = " (parameters/" + std::to_string(i) + ")";
    for (size_t k = 0; k < i; ++k)
      if (parameters[k].name == p.name) fail("duplicate parameter \"" + p.name + "\"" + where);
    if (!p.group.empty() && FindGroup(p.group) < 0) {
      fail("parameter \"" + p.name + "\"" + where + " names unknown group \"" + p.group +
           "\"; it acts on no group");
      p.group.clear();
    }
  }
}

float MixerGroupRef::Gain() const {
  if (!mixer) return 1;
  // A name the mixer lacks gives index -1, for which GroupGain returns 1: the source plays at an
  // unchanged level rather than silent.
  return mixer->GroupGain(mixer->FindGroup(group));
}

std::string MixerGroupRef::Text() const {
  if (!mixer) return "";
  return mixer->assetPath() + "#" + group;
}

void FieldTraits<MixerGroupRef>::Read(MixerGroupRef& v, const nlohmann::json& j, ReadContext& ctx,
                                      const JsonPath& p) {
  if (j.is_null()) {
    v = {};
    return;
  }
  const std::string text = j.is_string() ? j.get<std::string>() : std::string();
  // The last # splits the text, so a path may contain one but a group name cannot.
  size_t hash = text.rfind('#');
  if (!j.is_string() || hash == std::string::npos || hash == 0 || hash + 1 == text.size())
    return ctx.Error(p, "expected a mixer group \"<mixer file>#<group>\" or null");
  if (!ctx.assets()) return ctx.Error(p, "assets cannot be referenced here");
  std::string path = text.substr(0, hash), group = text.substr(hash + 1);
  std::vector<std::string> errors;
  auto mixer = ctx.assets()->Load<AudioMixer>(path, &errors);
  if (!mixer)
    return ctx.Error(p, "cannot load mixer \"" + path + "\"" + (errors.empty() ? "" : ": " + errors.front()));
  if (mixer->FindGroup(group) < 0)
    return ctx.Error(p, "mixer \"" + path + "\" has no group \"" + group + "\"");
  // Assigned only after every check has passed, so a failed read leaves v as it was.
  v.mixer = std::move(mixer);
  v.group = std::move(group);
}

}  // namespace eng
