/*
 * Implements scalar helpers, vectors, quaternions and 4x4 matrices, with their text forms.
 * Matrices are column-major: row r of column c is m[c * 4 + r], and glm is used only for
 * determinants and inverses. Angles are in degrees at the interface and in radians inside. Input
 * without a usable direction or length gets a fixed fallback such as zero or the identity, and the
 * quaternion builders depend on Normalized returning exactly zero for such vectors.
 */
#include "platform/Math.h"

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <cstring>
#include <ostream>

namespace peck {

namespace {

// Below this length a vector has no usable direction.
constexpr float kNormalizeEpsilon = 1e-5f;

// Quaternions this close (dot) are blended linearly: the sine in Slerp would lose all precision.
constexpr float kSlerpLinearDot = 0.9995f;

// Brings an angle into 0 up to but not including 360. fmod keeps the sign of its input, so -90
// stays -90 and needs the added turn to become 270; 725 becomes 5.
float WrapDegrees(float degrees) {
  float v = std::fmod(degrees, 360.0f);
  if (v < 0.0f) v += 360.0f;
  // A tiny negative angle plus 360 rounds to 360 itself.
  if (v >= 360.0f) v -= 360.0f;
  return v;
}

glm::mat4 ToGlm(const Matrix4x4& mat) {
  glm::mat4 g;
  static_assert(sizeof(g) == sizeof(mat.m), "both matrices are 16 column-major floats");
  // Copying the bytes works because glm also stores columns one after another; an
  // element-by-element copy would have to keep that order.
  std::memcpy(&g, mat.m, sizeof(mat.m));
  return g;
}

Matrix4x4 FromGlm(const glm::mat4& g) {
  Matrix4x4 mat;
  std::memcpy(mat.m, &g, sizeof(mat.m));
  return mat;
}

// Rotation whose matrix has the given orthonormal columns (images of Right, Up, Forward).
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  const float m00 = r.x, m10 = r.y, m20 = r.z;
  const float m01 = u.x, m11 = u.y, m21 = u.z;
  const float m02 = f.x, m12 = f.y, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Pick the largest diagonal term so the square root stays well away from zero.
  if (trace > 0.0f) {
    // Here s is four times w: the identity has trace 3, so s is 4 and w is 1.
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    // Here s is four times x. A half turn about X has the diagonal 1, -1, -1, so s is 4, x is 1
    // and the rest are 0. The next two branches do the same for y and z.
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Scaled(Quaternion q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
Quaternion Added(Quaternion a, Quaternion b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Mathf

namespace Mathf {

// Returns the target itself once it is within reach, so a step never overshoots: from 2 towards 10
// by 3 gives 5, and from 9 gives 10. A negative maxDelta moves away from the target.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// floor rather than truncation makes negative input wrap upwards: -30 with length 360 gives 330.
// The clamp catches rounding just outside the range. The length must not be 0, as it is a divisor.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

// The signed shortest turn, above -180 and up to 180. From 350 to 10 the difference -340 repeats
// to 20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// Folds a sawtooth of twice the length into a triangle wave: with length 3, t = 4 gives 3 - |4 -
// 3| = 2.
float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

// The tolerance is one millionth of the larger magnitude, with a small absolute floor, because a
// purely relative one shrinks to nothing near zero.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The curve 3t² - 2t³ is flat at both ends. At t = 0.25 it gives 0.15625, so a range of 0 to 10
  // yields 1.5625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  // Goes the short way round and does not wrap the result: halfway from 350 to 10 is 360, not 0.
  return a + delta * Clamp01(t);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // The goal is restated as current + delta so that the linear step takes the short way: from 350
  // to 10 by 5 the goal is 370 and the result 355.
  return MoveTowards(current, current + delta, maxDelta);
}

// A critically damped spring, stepped so that it stays stable for long frames. The caller must
// keep currentVelocity between calls, since it carries the motion from one step to the next.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of e^-x, the decay over this step.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the distance to maxSpeed * smoothTime is what caps the speed; the spring then chases
  // a nearer, temporary target.
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Compares with the caller's target, not the temporary one: moving up and ending above it, or
  // moving down and ending at or below it, counts as arrival.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    // Landed on the target: at rest. (Dividing the zero offset by deltaTime would give NaN for deltaTime 0.)
    currentVelocity = 0.0f;
  }
  return output;
}

}  // namespace Mathf

// ---------------------------------------------------------------------------------------------
// Vectors

Vector2 Vector2::Normalized() const {
  const float mag = Magnitude();
  return mag > kNormalizeEpsilon ? *this / mag : Zero();
}

Vector3 Vector3::Normalized() const {
  const float mag = Magnitude();
  return mag > kNormalizeEpsilon ? *this / mag : Zero();
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 diff = target - current;
  const float sqrDist = diff.SqrMagnitude();
  // Squaring loses the sign, so a negative step is excluded from the reach test and moves away
  // from the target. The zero test keeps coinciding points out of the division below.
  if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + diff / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  const float sqrMag = planeNormal.SqrMagnitude();
  if (sqrMag < Mathf::Epsilon) return v;
  // Dividing by the squared length means the normal need not be a unit vector. A normal too short
  // to define a plane leaves v unchanged.
  return v - planeNormal * (Dot(v, planeNormal) / sqrMag);
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqrMag = onNormal.SqrMagnitude();
  if (sqrMag < Mathf::Epsilon) return Zero();
  // For v = (3, 4, 0) on (2, 0, 0) the factor is 6 / 4 = 1.5, giving (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqrMag);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  // atan2 of |cross| and dot stays accurate near 0 and 180 degrees, where acos of the dot does not.
  return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // The axis only decides the sign: from X to Y is 90 about Z and -90 about the opposite axis.
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float sqrMag = v.SqrMagnitude();
  // Shortens without turning: (3, 4, 0) with a limit of 2.5 is scaled by 0.5 to (1.5, 2, 0).
  if (sqrMag > maxLength * maxLength) return v * (maxLength / std::sqrt(sqrMag));
  return v;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 originalTarget = target;
  Vector3 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float sqrMag = change.SqrMagnitude();
  // Clamps the length of the offset rather than each axis, so the speed limit does not bend the
  // path. The rest follows the scalar SmoothDamp.
  if (sqrMag > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqrMag));
  target = current - change;
  const Vector3 temp = (currentVelocity + change * omega) * deltaTime;
  currentVelocity = (currentVelocity - temp * omega) * exp;
  Vector3 output = target + (change + temp) * exp;
  // A positive dot means the output lies beyond the target as seen from the starting point.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    // Landed on the target: at rest (the zero offset over deltaTime, without the NaN for deltaTime 0).
    currentVelocity = Zero();
  }
  return output;
}

// ---------------------------------------------------------------------------------------------
// Quaternion

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.Normalized();
  if (n == Vector3::Zero()) return Identity();
  // Quaternions hold half the angle: 90 degrees about Y gives y and w of about 0.7071 each.
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // The rightmost factor acts first, so the order is z, then x, then y. EulerAngles takes
  // rotations apart in this same order, and the two must change together.
  return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) * AngleAxis(z, Vector3::Forward());
}

Quaternion Quaternion::Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 Quaternion::EulerAngles() const {
  const Quaternion q = Normalized();
  // Rotation matrix entries R[row][col] of q, only those needed.
  const float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  const float r02 = 2.0f * (q.x * q.z + q.w * q.y);
  const float r10 = 2.0f * (q.x * q.y + q.w * q.z);
  const float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  const float r12 = 2.0f * (q.y * q.z - q.w * q.x);
  const float r20 = 2.0f * (q.x * q.z - q.w * q.y);
  const float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  // For R = Ry * Rx * Rz: r12 = -sin(pitch), (r02, r22) = cos(pitch) * (sin, cos)(yaw),
  // (r10, r11) = cos(pitch) * (sin, cos)(roll).
  const float cosPitch = std::sqrt(r02 * r02 + r22 * r22);
  // cosPitch is never negative, so pitch lies between -90 and 90 before wrapping; -30 is returned
  // as 330.
  const float pitch = std::atan2(-r12, cosPitch);
  float yaw, roll;
  if (cosPitch > 1e-5f) {
    yaw = std::atan2(r02, r22);
    roll = std::atan2(r10, r11);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis, so all of it goes to yaw.
    yaw = std::atan2(-r20, r00);
    roll = 0.0f;
  }
  return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg), WrapDegrees(roll * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  const Quaternion q = Normalized();
  // Rounding can leave w slightly outside -1 to 1, where acos gives NaN. The angle comes out
  // between 0 and 360; with almost no sine left the axis is undefined, and Right stands in for it.
  const float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
  degrees = 2.0f * std::acos(w) * Mathf::Rad2Deg;
  const float s = std::sqrt(1.0f - w * w);
  axis = s > 1e-6f ? Vector3{q.x / s, q.y / s, q.z / s} : Vector3::Right();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) return Identity();
  const Vector3 r = Vector3::Cross(up, f).Normalized();
  // An up vector that is zero or parallel to forward leaves no right axis, so only the direction
  // is honoured and the roll is whatever the shortest turn gives.
  if (r == Vector3::Zero()) return FromToRotation(Vector3::Forward(), f);
  // Up is rebuilt from the other two axes, because the given one need not be at right angles to
  // forward and FromBasis needs an orthonormal set.
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized();
  const Vector3 b = to.Normalized();
  if (a == Vector3::Zero() || b == Vector3::Zero()) return Identity();
  const float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: any axis at right angles to `from` will do.
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    // If `from` lies along Right the first cross product vanishes, and AngleAxis would turn a zero
    // axis into no rotation at all.
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  // Half-angle form: (a x b, 1 + a.b) normalised is the rotation by the angle between a and b.
  const Vector3 c = Vector3::Cross(a, b);
  // For perpendicular X and Y this is (0, 0, 1, 1), normalised to a quarter turn about Z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const Quaternion r = Inverse(a) * b;
  const float vectorLength = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // q and -q are the same rotation; taking |w| picks the shorter turn, so the result is at most
  // 180.
  return 2.0f * std::atan2(vectorLength, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // The zero test guards the division below when maxDegreesDelta is negative, which turns away
  // from `to`.
  if (angle <= maxDegreesDelta || angle == 0.0f) return to;
  return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Negating b keeps its rotation but makes the blend go the short way round.
  if (d < 0.0f) {
    b = Scaled(b, -1.0f);
    d = -d;
  }
  if (d > kSlerpLinearDot) return LerpUnclamped(a, b, t);
  const float theta = std::acos(Mathf::Min(d, 1.0f));
  const float s = std::sin(theta);
  // theta is half the turn between the rotations: 120 degrees apart gives 60, and at t = 0.5 both
  // weights are sin 30 / sin 60, about 0.577.
  const float wa = std::sin((1.0f - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return Added(Scaled(a, wa), Scaled(b, wb)).Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = Scaled(b, -1.0f);
  return Added(Scaled(a, 1.0f - t), Scaled(b, t)).Normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Inverse(Quaternion q) {
  const float sqrLen = Dot(q, q);
  if (sqrLen < Mathf::Epsilon) return Identity();
  const float inv = 1.0f / sqrLen;
  // The conjugate over the squared length, which also inverts quaternions that are not of unit
  // length.
  return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}

Quaternion Quaternion::Normalized() const {
  const float len = std::sqrt(Dot(*this, *this));
  if (len < kNormalizeEpsilon) return Identity();
  return Scaled(*this, 1.0f / len);
}

// ---------------------------------------------------------------------------------------------
// Matrix4x4

Matrix4x4 Matrix4x4::Identity() {
  // Only the diagonal is written, so this relies on a new matrix starting as zeros; TRS does too
  // for its bottom row.
  Matrix4x4 mat;
  mat.m[0] = mat.m[5] = mat.m[10] = mat.m[15] = 1.0f;
  return mat;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion rot, Vector3 scale) {
  // Each column is the image of one scaled axis, so scale applies first, then rotation, then the
  // position in the last column.
  const Vector3 r = rot * Vector3{scale.x, 0, 0};
  const Vector3 u = rot * Vector3{0, scale.y, 0};
  const Vector3 f = rot * Vector3{0, 0, scale.z};
  Matrix4x4 mat;
  mat.m[0] = r.x, mat.m[1] = r.y, mat.m[2] = r.z;
  mat.m[4] = u.x, mat.m[5] = u.y, mat.m[6] = u.z;
  mat.m[8] = f.x, mat.m[9] = f.y, mat.m[10] = f.z;
  mat.m[12] = pos.x, mat.m[13] = pos.y, mat.m[14] = pos.z, mat.m[15] = 1.0f;
  return mat;
}

float Matrix4x4::Determinant() const { return glm::determinant(ToGlm(*this)); }

Matrix4x4 Matrix4x4::Inverse() const {
  const glm::mat4 g = ToGlm(*this);
  // A singular matrix, such as one with an axis scaled to 0, yields a default matrix instead of a
  // division by zero. The test is for exactly 0.
  if (glm::determinant(g) == 0.0f) return Matrix4x4{};
  return FromGlm(glm::inverse(g));
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 t;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) t.m[row * 4 + col] = m[col * 4 + row];
  }
  return t;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // Row of a times column of b, so a * b applied to a vector applies b first.
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
      out.m[col * 4 + row] = sum;
    }
  }
  return out;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  const float* m = a.m;
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const Vector4 h = *this * Vector4{p, 1.0f};
  // The division by w matters for projections; for a matrix made by TRS w is 1 and changes
  // nothing.
  return h.XYZ() / h.w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  // Ignores the bottom row, so it matches MultiplyPoint only while that row is 0, 0, 0, 1.
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  // Leaves out the translation, as directions have no position: with a pure move by (5, 0, 0), (1,
  // 0, 0) stays the same, while as a point it becomes (6, 0, 0).
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Vector4 Matrix4x4::GetColumn(int col) const {
  assert(col >= 0 && col < 4 && "Matrix4x4 column must be 0..3");
  return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
}

Vector4 Matrix4x4::GetRow(int row) const {
  assert(row >= 0 && row < 4 && "Matrix4x4 row must be 0..3");
  // Neighbours in a row are four floats apart in column-major storage.
  return {m[row], m[4 + row], m[8 + row], m[12 + row]};
}

bool Matrix4x4::operator==(const Matrix4x4& o) const {
  for (int i = 0; i < 16; ++i) {
    // Exact comparison without tolerance; a matrix holding NaN is unequal even to itself.
    if (m[i] != o.m[i]) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Text forms

std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << '(' << v.x << ", " << v.y << ')'; }
std::ostream& operator<<(std::ostream& os, Vector3 v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
std::ostream& operator<<(std::ostream& os, Vector4 v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}
std::ostream& operator<<(std::ostream& os, Quaternion q) {
  return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}
std::ostream& operator<<(std::ostream& os, Color c) {
  return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}
std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat) {
  for (int row = 0; row < 4; ++row) {
    os << (row == 0 ? "[" : " ");
    // Prints row by row, as matrices are written on paper, although storage runs by columns.
    for (int col = 0; col < 4; ++col) os << mat(row, col) << (col < 3 ? ", " : "");
    os << (row < 3 ? ";\n" : "]");
  }
  return os;
}

}  // namespace peck
