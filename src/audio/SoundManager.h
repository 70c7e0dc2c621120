#pragma once
// An object's sound set: numbered sound settings that game code plays by number.

#include <vector>

#include "audio/AudioElement.h"
#include "platform/Component.h"

namespace peck {

/// The numbered sounds of one owner. The position in `audios` is the sound number its owner's code plays.
class SoundManager : public Component {
 public:
  /// The sound set; the index is the sound number.
  std::vector<AudioElement> audios;

  /// Plays sound `index` with the caller's value `val` (used only by value-driven pitch or volume).
  /// A pooled sound with `overrideChannel` first stops every sound of its channel.
  void Play(int index, float val);
  /// `Play(index, 0)`.
  void PlaySimple(int index);
  /// Stops the source that sound `index` last played on, if there is one.
  void Stop(int index);
  /// Stops every sound of the set on the channel of sound `index`, that one included, in index order.
  void StopChannel(int index);

  void OnCreate() override;

 private:
  friend class SoundPooler;
  bool preparedForPooler_ = false;  // the pooler has counted this set's pooled sounds

  // Sound `index`, or nullptr after logging a number the set has no element for.
  AudioElement* Element(int index);
};

}  // namespace peck
