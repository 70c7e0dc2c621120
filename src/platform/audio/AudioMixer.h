#pragma once
// Audio mixers: a tree of groups that sources output to, and exposed parameters that game code sets by
// name (a group's volume in decibels or its pitch as a rate, or a free value).

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Assets.h"

namespace peck {

class AudioMixer;

/// One group of a mixer. Its volume (dB) and pitch (rate, 1 = normal) apply to everything routed through
/// it and through its children.
struct AudioMixerGroup {
  std::string name;
  int parent = -1;      ///< index of the parent group, -1 for the master group
  float volume = 0;     ///< dB
  float pitch = 1;
  const AudioMixer* mixer = nullptr;
  int index = 0;
  int volumeParameter = -1;  ///< exposed parameter driving `volume`, -1 for none
  int pitchParameter = -1;
};

/// What an exposed parameter drives.
enum class AudioMixerTarget { None, Volume, Pitch };

/// A parameter exposed by name.
struct AudioMixerParameter {
  std::string name;
  int group = -1;
  AudioMixerTarget target = AudioMixerTarget::None;
  float defaultValue = 0;  ///< the group's volume or pitch when bound to one
};

/// The mixer asset:
///
///   AudioMixer:
///     main:
///       groups: [{name: Master}, {name: Music, parent: Master}, {name: Effects, parent: Master, volume: -6}]
///       parameters: [{name: _musicVolume, group: Music, drives: volume}, {name: _masterPitch, group: Master, drives: pitch}]
///
/// The first group is the master. Parameter values belong to the current world (each run or test starts
/// from the defaults); `ClearFloat` returns a parameter to its default.
class AudioMixer {
 public:
  static constexpr std::string_view kAssetKind = "AudioMixer";
  static bool LoadAsset(AudioMixer& mixer, const DataNode& node, LoadContext& context);

  AudioMixer() = default;
  AudioMixer(const AudioMixer& other) { *this = other; }
  AudioMixer(AudioMixer&& other) noexcept { *this = std::move(other); }
  AudioMixer& operator=(const AudioMixer& other);
  AudioMixer& operator=(AudioMixer&& other) noexcept;

  std::string name;
  std::vector<AudioMixerGroup> groups;
  std::vector<AudioMixerParameter> parameters;

  /// Sets an exposed parameter; false (and nothing changes) when there is no such parameter.
  bool SetFloat(std::string_view parameter, float value) const;
  /// Reads an exposed parameter's current value; false when there is no such parameter.
  bool GetFloat(std::string_view parameter, float& value) const;
  /// Returns a parameter to its default; false when there is no such parameter.
  bool ClearFloat(std::string_view parameter) const;

  const AudioMixerGroup* FindGroup(std::string_view groupName) const;
  const AudioMixerGroup* master() const { return groups.empty() ? nullptr : &groups.front(); }
  int FindParameter(std::string_view parameter) const;
  /// Linear gain of a group times its ancestors' (1 = 0 dB), with the current parameter values.
  float Gain(const AudioMixerGroup& group) const;
  /// Pitch of a group times its ancestors', with the current parameter values.
  float Pitch(const AudioMixerGroup& group) const;

  // Building in code (tests, tools).
  /// Adds a group under `parent` ("" for the master); returns its index.
  int AddGroup(std::string groupName, std::string_view parent = {});
  /// Exposes a group's volume or pitch (or, with no group, a free value) under a name.
  void Expose(std::string parameter, std::string_view groupName, AudioMixerTarget target, float freeDefault = 0);

 private:
  void Relink();
};

/// Scene data names a group as "mixer/group", or "mixer" for its master group.
template <>
struct FieldCodec<const AudioMixerGroup*> {
  static std::string TypeName() { return "AudioMixerGroup"; }
  static bool Load(const AudioMixerGroup*& v, const DataNode& n, LoadContext& c);
  static void Remap(const AudioMixerGroup*&, const RefRemap&) {}
};

}  // namespace peck
