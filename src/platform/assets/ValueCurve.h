#pragma once
// Value curves: a float mapped to a float by keys with tangents, as animation and easing use them.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/assets/Assets.h"

namespace peck {

/// One key of a curve: at `time` the curve passes through `value`; the tangents are slopes (value per
/// second) arriving at and leaving the key.
struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

/// A curve through keys in increasing time, cubic Hermite between neighbours, flat (clamped to the first
/// or last key's value) outside them. An empty curve reads 0.
///
/// In scene data a curve field is written inline as a list of keys, each `[time, value]`,
/// `[time, value, inTangent, outTangent]` or `{time, value, inTangent, outTangent}`, or as the name of a
/// `ValueCurve` asset. Times must increase strictly.
class ValueCurve {
 public:
  static constexpr std::string_view kAssetKind = "ValueCurve";
  static bool LoadAsset(ValueCurve& curve, const DataNode& node, LoadContext& context);

  ValueCurve() = default;
  explicit ValueCurve(std::vector<CurveKey> keys)
      : keys_(std::make_shared<const std::vector<CurveKey>>(std::move(keys))) {}
  /// A straight line from (t0, v0) to (t1, v1).
  static ValueCurve Linear(float t0, float v0, float t1, float v1);
  /// The S-shaped ease from (t0, v0) to (t1, v1), flat at both ends.
  static ValueCurve EaseInOut(float t0, float v0, float t1, float v1);

  /// The curve's value at `time`.
  float Evaluate(float time) const;
  /// Time of the last key (0 when empty).
  float Length() const { return Empty() ? 0 : keys_->back().time; }
  const std::vector<CurveKey>& Keys() const;
  bool Empty() const { return !keys_ || keys_->empty(); }

 private:
  // A curve's keys never change once made, so copies share them: copying a curve (every scaling routine
  // takes its own) allocates nothing.
  std::shared_ptr<const std::vector<CurveKey>> keys_;
};

/// Reads keys (a list) into `curve`; reports unsorted times, wrong arity and non-numbers.
bool LoadCurveKeys(ValueCurve& curve, const DataNode& node, LoadContext& context);

template <>
struct FieldCodec<ValueCurve> {
  static std::string TypeName() { return "curve"; }
  static bool Load(ValueCurve& v, const DataNode& n, LoadContext& c);
  static void Remap(ValueCurve&, const RefRemap&) {}
};

}  // namespace peck
