/*
 * Holds a mixer as a flat list of groups joined by parent indexes, and works out a group's gain
 * and pitch by walking from it up to the root. Relink rebuilds the links between groups,
 * parameters and mixer whenever either list is assigned or extended here. Current parameter values
 * live outside the asset, in the current world's AudioService, at the same index as the parameter.
 * Loading adds all groups before exposing parameters, because a bound parameter copies its default
 * from its group.
 */
#include "platform/audio/AudioMixer.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/audio/AudioService.h"

namespace peck {

PECK_ASSET_KIND(AudioMixer);

// Copied groups still point at the other mixer until Relink makes them point here. The copy
// constructor comes through here as well, so both ways of copying end up linked.
AudioMixer& AudioMixer::operator=(const AudioMixer& other) {
  name = other.name;
  groups = other.groups;
  parameters = other.parameters;
  Relink();
  return *this;
}

AudioMixer& AudioMixer::operator=(AudioMixer&& other) noexcept {
  name = std::move(other.name);
  groups = std::move(other.groups);
  parameters = std::move(other.parameters);
  // The moved groups still name the old mixer as their owner, so a move needs relinking just as a
  // copy does.
  Relink();
  return *this;
}

// Rebuilds what can be derived: each group's owner, its own index and the parameters that drive
// it. Parent indexes are left alone, so groups must keep their order.
void AudioMixer::Relink() {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i].mixer = this;
    groups[i].index = static_cast<int>(i);
    // Cleared first, so a group whose parameter is gone falls back to its own volume or pitch.
    groups[i].volumeParameter = groups[i].pitchParameter = -1;
  }
  for (std::size_t p = 0; p < parameters.size(); ++p) {
    const AudioMixerParameter& param = parameters[p];
    // Free values have group -1 and drive nothing.
    if (param.group < 0 || param.group >= static_cast<int>(groups.size())) continue;
    AudioMixerGroup& g = groups[static_cast<std::size_t>(param.group)];
    // If several parameters drive the same value of one group, the last in the list wins.
    if (param.target == AudioMixerTarget::Volume) g.volumeParameter = static_cast<int>(p);
    if (param.target == AudioMixerTarget::Pitch) g.pitchParameter = static_cast<int>(p);
  }
}

int AudioMixer::FindParameter(std::string_view parameter) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter) return static_cast<int>(i);
  return -1;
}

const AudioMixerGroup* AudioMixer::FindGroup(std::string_view groupName) const {
  for (const AudioMixerGroup& g : groups)
    if (g.name == groupName) return &g;
  return nullptr;
}

// Const because the asset stays as it is: the value goes into the current world's state, so
// another world keeps its own.
bool AudioMixer::SetFloat(std::string_view parameter, float value) const {
  const int p = FindParameter(parameter);
  if (p < 0) return false;
  World::Current().Service<AudioService>().MixerValues(*this)[static_cast<std::size_t>(p)] = value;
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  const int p = FindParameter(parameter);
  if (p < 0) return false;
  value = World::Current().Service<AudioService>().MixerValues(*this)[static_cast<std::size_t>(p)];
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) const {
  const int p = FindParameter(parameter);
  if (p < 0) return false;
  // The default is written back as a value; there is no separate mark for a parameter that was
  // never set.
  World::Current().Service<AudioService>().MixerValues(*this)[static_cast<std::size_t>(p)] =
      parameters[static_cast<std::size_t>(p)].defaultValue;
  return true;
}

float AudioMixer::Gain(const AudioMixerGroup& group) const {
  const std::vector<float>& values = World::Current().Service<AudioService>().MixerValues(*this);
  float gain = 1;
  // Ends at the root, whose parent is -1. This relies on parents never forming a loop, which
  // AddGroup ensures by linking a new group to an existing one.
  for (int g = group.index; g >= 0; g = groups[static_cast<std::size_t>(g)].parent) {
    const AudioMixerGroup& at = groups[static_cast<std::size_t>(g)];
    // A driving parameter replaces the group's own volume rather than adding to it.
    const float db = at.volumeParameter >= 0 ? values[static_cast<std::size_t>(at.volumeParameter)] : at.volume;
    // Decibels add where gains multiply: -6 dB is about 0.5, so a group at -6 under a master at -6
    // comes to about 0.25, or -12 dB.
    gain *= std::pow(10.0f, db / 20.0f);
  }
  return gain;
}

float AudioMixer::Pitch(const AudioMixerGroup& group) const {
  const std::vector<float>& values = World::Current().Service<AudioService>().MixerValues(*this);
  float pitch = 1;
  for (int g = group.index; g >= 0; g = groups[static_cast<std::size_t>(g)].parent) {
    const AudioMixerGroup& at = groups[static_cast<std::size_t>(g)];
    // Pitches are plain rates and multiply directly: 1.5 under a parent at 0.5 plays at 0.75.
    pitch *= at.pitchParameter >= 0 ? values[static_cast<std::size_t>(at.pitchParameter)] : at.pitch;
  }
  return pitch;
}

// An empty or unknown parent leaves the new group at the root. Adding may move the whole list in
// memory, so group pointers taken earlier must not be used afterwards.
int AudioMixer::AddGroup(std::string groupName, std::string_view parent) {
  AudioMixerGroup g;
  g.name = std::move(groupName);
  g.parent = -1;
  if (!parent.empty())
    if (const AudioMixerGroup* p = FindGroup(parent)) g.parent = p->index;
  groups.push_back(std::move(g));
  Relink();
  return static_cast<int>(groups.size()) - 1;
}

// Binds to a group if the name is found; otherwise the parameter becomes a free value, whatever
// target was asked for.
void AudioMixer::Expose(std::string parameter, std::string_view groupName, AudioMixerTarget target, float freeDefault) {
  AudioMixerParameter p;
  p.name = std::move(parameter);
  const AudioMixerGroup* g = groupName.empty() ? nullptr : FindGroup(groupName);
  p.group = g ? g->index : -1;
  p.target = g ? target : AudioMixerTarget::None;
  // Copied now, not looked up later, so set the group's volume and pitch before exposing them.
  p.defaultValue = !g ? freeDefault : target == AudioMixerTarget::Pitch ? g->pitch : g->volume;
  parameters.push_back(std::move(p));
  Relink();
}

// ---- Loading ----

namespace {

struct GroupRecord {
  std::string name;
  std::string parent;
  float volume = 0;
  float pitch = 1;
  static void Describe(RecordBuilder<GroupRecord>& b) {
    b.Field("name", &GroupRecord::name).Field("parent", &GroupRecord::parent).Field("volume", &GroupRecord::volume).Field("pitch", &GroupRecord::pitch);
  }
};

struct ParameterRecord {
  std::string name;
  std::string group;
  std::string drives;  // "volume", "pitch" or "" for a free value
  float value = 0;     // default of a free value
  static void Describe(RecordBuilder<ParameterRecord>& b) {
    b.Field("name", &ParameterRecord::name).Field("group", &ParameterRecord::group).Field("drives", &ParameterRecord::drives).Field("default", &ParameterRecord::value);
  }
};

struct MixerRecord {
  std::string name;
  std::vector<GroupRecord> groups;
  std::vector<ParameterRecord> parameters;
  static void Describe(RecordBuilder<MixerRecord>& b) {
    b.Field("name", &MixerRecord::name).Field("groups", &MixerRecord::groups).Field("parameters", &MixerRecord::parameters);
  }
};

}  // namespace

// Expects an empty mixer, since groups and parameters are appended to what it holds. On failure
// the mixer may be left partly filled.
bool AudioMixer::LoadAsset(AudioMixer& mixer, const DataNode& node, LoadContext& c) {
  MixerRecord r;
  if (!LoadFields(RecordFields<MixerRecord>(), &r, node, c, "AudioMixer")) return false;
  if (r.groups.empty()) {
    c.Error(node, "a mixer needs at least its master group: groups: [{name: Master}]");
    return false;
  }
  const DataNode* groupNodes = node.Find("groups");
  for (std::size_t i = 0; i < r.groups.size(); ++i) {
    const GroupRecord& g = r.groups[i];
    // The records came from this same list in order, so item i is the node to blame for record i.
    const DataNode& at = groupNodes->items[i];
    if (g.name.empty() || mixer.FindGroup(g.name)) {
      c.Error(at, g.name.empty() ? "a group needs a name" : "group \"" + g.name + "\" is defined twice");
      return false;
    }
    if (i == 0 && !g.parent.empty()) {
      c.Error(at, "the first group is the master and has no parent");
      return false;
    }
    // Searches the groups added so far, so a parent must come earlier in the list; that also rules
    // out loops and a group being its own parent. An empty parent means the master.
    if (i > 0 && !mixer.FindGroup(g.parent.empty() ? r.groups[0].name : g.parent)) {
      c.Error(at, "parent \"" + g.parent + "\" is not a group listed before this one");
      return false;
    }
    if (!(g.pitch > 0)) {
      c.Error(at, "a group's pitch must be above 0");
      return false;
    }
    const int index = mixer.AddGroup(g.name, i == 0 ? std::string_view() : std::string_view(g.parent.empty() ? r.groups[0].name : g.parent));
    mixer.groups[static_cast<std::size_t>(index)].volume = g.volume;
    mixer.groups[static_cast<std::size_t>(index)].pitch = g.pitch;
  }
  const DataNode* paramNodes = node.Find("parameters");
  for (std::size_t i = 0; i < r.parameters.size(); ++i) {
    const ParameterRecord& p = r.parameters[i];
    const DataNode& at = paramNodes->items[i];
    if (p.name.empty() || mixer.FindParameter(p.name) >= 0) {
      c.Error(at, p.name.empty() ? "a parameter needs a name" : "parameter \"" + p.name + "\" is defined twice");
      return false;
    }
    AudioMixerTarget target = AudioMixerTarget::None;
    if (p.drives == "volume") target = AudioMixerTarget::Volume;
    else if (p.drives == "pitch") target = AudioMixerTarget::Pitch;
    else if (!p.drives.empty()) {
      c.Error(at, "drives is \"volume\" or \"pitch\", not \"" + p.drives + "\"");
      return false;
    }
    // Both sides must agree: a group without drives fails, as does drives without a group, while
    // leaving out both makes a free value.
    if ((target == AudioMixerTarget::None) != p.group.empty()) {
      c.Error(at, "a parameter names both a group and what it drives there, or neither");
      return false;
    }
    // Checked here because Expose would quietly turn an unknown group into a free value.
    if (!p.group.empty() && !mixer.FindGroup(p.group)) {
      c.Error(at, "unknown group \"" + p.group + "\"");
      return false;
    }
    mixer.Expose(p.name, p.group, target, p.value);
  }
  mixer.name = r.name;
  return true;
}

bool FieldCodec<const AudioMixerGroup*>::Load(const AudioMixerGroup*& v, const DataNode& n, LoadContext& c) {
  // Cleared first, so a failed load leaves no old pointer behind, and a null node means no group.
  v = nullptr;
  if (n.IsNull()) return true;
  if (!n.IsScalar()) {
    c.Error(n, "expected a mixer group as \"mixer/group\"");
    return false;
  }
  const std::string_view text = n.scalar;
  const std::size_t slash = text.find('/');
  // Without a slash, find returns npos and substr takes the whole text, so "main" names just the
  // mixer.
  const std::string mixerName(text.substr(0, slash));
  const auto* mixer = static_cast<const AudioMixer*>(c.FindAsset(AudioMixer::kAssetKind, mixerName));
  if (!mixer) {
    c.Error(n, "unknown AudioMixer \"" + mixerName + "\"");
    return false;
  }
  // "main/Music" looks up Music in main. The split is at the first slash, so a group name may
  // contain slashes but a mixer name may not.
  v = slash == std::string_view::npos ? mixer->master() : mixer->FindGroup(text.substr(slash + 1));
  if (!v) {
    c.Error(n, "mixer \"" + mixerName + "\" has no group \"" + std::string(text.substr(slash + 1)) + "\"");
    return false;
  }
  return true;
}

}  // namespace peck
