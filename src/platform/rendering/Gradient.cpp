/*
 * Samples colour and alpha from two separate key lists, which may differ in length and times. One
 * template does the search and the blending for both, and expects keys in increasing time because
 * nothing here sorts them.
 */
#include "platform/Registry.h"
#include "platform/rendering/Gradient.h"

namespace peck {

void GradientColorKey::Describe(RecordBuilder<GradientColorKey>& b) {
  b.Field("color", &GradientColorKey::color).Field("time", &GradientColorKey::time);
}
void GradientAlphaKey::Describe(RecordBuilder<GradientAlphaKey>& b) {
  b.Field("alpha", &GradientAlphaKey::alpha).Field("time", &GradientAlphaKey::time);
}
void Gradient::Describe(RecordBuilder<Gradient>& b) {
  b.Field("colorKeys", &Gradient::colorKeys).Field("alphaKeys", &Gradient::alphaKeys);
}

Gradient Gradient::Solid(Color color) {
  Gradient g;
  g.colorKeys.push_back({color, 0});
  // Alpha needs its own key, as Evaluate overwrites whatever alpha the colour keys give.
  g.alphaKeys.push_back({color.a, 0});
  return g;
}

namespace {

template <class Key, class Value, class Get>
Value Blend(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Stops at the first key at or after t. Two keys sharing a time make a hard step: exactly
    // there the earlier one counts, just past it the later one.
    if (t > keys[i].time) continue;
    const float span = keys[i].time - keys[i - 1].time;
    // With keys at 0.2 and 0.6, t = 0.3 gives s = 0.25.
    const float s = span > 0 ? (t - keys[i - 1].time) / span : 1;
    return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * s;
  }
  return get(keys.back());
}

}  // namespace

Color Gradient::Evaluate(float time) const {
  Color c = Blend(colorKeys, time, Color::White(), [](const GradientColorKey& k) { return k.color; });
  c.a = Blend(alphaKeys, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return c;
}

}  // namespace peck
