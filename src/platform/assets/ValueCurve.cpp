/*
 * Evaluates keyed curves by cubic Hermite interpolation and reads them from scene data. Assets and
 * inline fields both go through LoadCurveKeys, which checks the whole list before building a
 * curve, while a field holding a name copies an asset already loaded. Evaluation searches by time
 * and divides by the gap between keys, so it relies on that checked order. The constructor does
 * not check, so code that builds curves directly must supply increasing times itself.
 */
#include "platform/assets/ValueCurve.h"

#include <algorithm>
#include <cstdio>

#include "platform/UnknownName.h"

namespace peck {

PECK_ASSET_KIND(ValueCurve);

ValueCurve ValueCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal slopes at both ends reduce the cubic to a line: (0, 0) to (2, 4) has slope 2 and reads 2
  // at time 1. With equal times the slope is unused, as Evaluate's end checks answer first.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return ValueCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

ValueCurve ValueCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Zero tangents leave 3s² - 2s³ of the rise: a quarter of the way in time gives 0.15625 of it.
  return ValueCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

const std::vector<CurveKey>& ValueCurve::Keys() const {
  // Static, so the reference returned for an empty curve stays valid.
  static const std::vector<CurveKey> kNone;
  return keys_ ? *keys_ : kNone;
}

float ValueCurve::Evaluate(float time) const {
  if (Empty()) return 0;
  const std::vector<CurveKey>& keys = *keys_;
  // These two checks answer for a single key entirely. A number passing both lies strictly between
  // the first and last times, so the search below has a key on either side.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key after `time`; the one before it starts the segment.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const CurveKey& k) { return t < k.time; });
  const CurveKey& a = *(next - 1);
  const CurveKey& b = *next;
  const float dt = b.time - a.time;
  const float s = (time - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // The value weights h00 and h01 add up to 1. The tangent weights are multiplied by dt because
  // slopes are per second while s runs from 0 to 1.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace {

bool LoadKeyNumber(float& v, const DataNode& n, LoadContext& c, std::string_view what) {
  if (!n.IsScalar()) {
    c.Error(n, "a key's " + std::string(what) + " must be a number");
    return false;
  }
  double x = 0;
  if (!LoadFloat(x, n, c)) return false;
  v = static_cast<float>(x);
  return true;
}

bool LoadKey(CurveKey& key, const DataNode& n, LoadContext& c) {
  static constexpr std::string_view names[] = {"time", "value", "inTangent", "outTangent"};
  // Parallel to `names`, in the same order as the numbers of a list key.
  float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
  if (n.IsSequence()) {
    // With two numbers the tangents stay 0, so the curve is flat at that key and eases between
    // neighbours instead of running straight.
    if (n.items.size() != 2 && n.items.size() != 4) {
      c.Error(n, "a key is [time, value] or [time, value, inTangent, outTangent], found " +
                     std::to_string(n.items.size()) + " numbers");
      return false;
    }
    for (std::size_t i = 0; i < n.items.size(); ++i)
      if (!LoadKeyNumber(*slots[i], n.items[i], c, names[i])) return false;
    return true;
  }
  if (n.IsMap()) {
    for (const auto& [k, value] : n.entries) {
      const auto* found = std::find(std::begin(names), std::end(names), k);
      if (found == std::end(names)) {
        c.Error(value, UnknownName("key", k, {names[0], names[1], names[2], names[3]}, "a curve key"));
        return false;
      }
      if (!LoadKeyNumber(*slots[found - std::begin(names)], value, c, k)) return false;
    }
    // Checked after the loop because entries may come in any order; tangents may be left out.
    if (!n.Find("time") || !n.Find("value")) {
      c.Error(n, "a curve key needs time and value");
      return false;
    }
    return true;
  }
  c.Error(n, "a key is [time, value], [time, value, inTangent, outTangent] or {time, value, inTangent, outTangent}");
  return false;
}

}  // namespace

bool LoadCurveKeys(ValueCurve& curve, const DataNode& node, LoadContext& c) {
  // Cleared first, so null gives an empty curve and a failed load leaves no old keys behind.
  curve = ValueCurve();
  if (node.IsNull()) return true;
  if (!node.IsSequence()) {
    c.Error(node, "expected a list of curve keys or the name of a curve");
    return false;
  }
  std::vector<CurveKey> keys(node.items.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    c.PushPath("[" + std::to_string(i) + "]");
    bool ok = LoadKey(keys[i], node.items[i], c);
    // Equal times are refused too, since they would make a segment of zero length. The comparison
    // is on floats, so times differing only beyond float precision count as equal.
    if (ok && i > 0 && keys[i].time <= keys[i - 1].time) {
      char text[96];
      std::snprintf(text, sizeof text, "key times must increase: %g follows %g", keys[i].time, keys[i - 1].time);
      c.Error(node.items[i], text);
      ok = false;
    }
    c.PopPath();
    if (!ok) return false;
  }
  curve = ValueCurve(std::move(keys));
  return true;
}

bool ValueCurve::LoadAsset(ValueCurve& curve, const DataNode& node, LoadContext& c) {
  if (node.IsMap()) {
    const DataNode* keys = node.Find("keys");
    // Requiring exactly one entry rejects any other key beside `keys`.
    if (!keys || node.entries.size() != 1) {
      c.Error(node, "a curve asset is a list of keys or {keys: [...]}");
      return false;
    }
    c.PushPath("keys");
    const bool ok = LoadCurveKeys(curve, *keys, c);
    c.PopPath();
    return ok;
  }
  return LoadCurveKeys(curve, node, c);
}

bool FieldCodec<ValueCurve>::Load(ValueCurve& v, const DataNode& n, LoadContext& c) {
  if (n.IsScalar()) {
    const auto* named = static_cast<const ValueCurve*>(c.FindAsset(ValueCurve::kAssetKind, n.scalar));
    if (!named) {
      c.Error(n, "unknown ValueCurve \"" + n.scalar + "\"");
      return false;
    }
    // The copy shares the asset's key list. An unknown name leaves `v` as it was, whereas a bad
    // list empties it.
    v = *named;
    return true;
  }
  return LoadCurveKeys(v, n, c);
}

}  // namespace peck
