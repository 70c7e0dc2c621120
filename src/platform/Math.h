#pragma once
// The engine's math types: vectors, rotations, colours, matrices and scalar helpers.
//
// Conventions used throughout the game:
//  - World axes: y up, x right, z forward (a left-handed frame).
//  - Angles are in degrees at every public interface.
//  - Euler angles (x = pitch, y = yaw, z = roll) are applied roll first, then pitch, then yaw:
//    Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
//    A positive pitch tilts the forward axis down, a positive yaw turns forward toward +x.
//  - Rotating a vector is written q * v; composing a * b applies b first, then a.
//  - Equality operators compare exactly; use Mathf::Approximately or distances for tolerance.

#include <cassert>
#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <limits>

namespace peck {

namespace Mathf {

/// Ratio of a circle's circumference to its diameter.
inline constexpr float PI = 3.14159265f;
/// Multiply degrees by this to get radians.
inline constexpr float Deg2Rad = PI / 180.0f;
/// Multiply radians by this to get degrees.
inline constexpr float Rad2Deg = 180.0f / PI;
/// Smallest positive normal float; used as the "is this zero" bound in Approximately.
inline constexpr float Epsilon = 1.17549435e-38f;
/// Positive infinity (e.g. an unbounded maximum speed).
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
/// Negative infinity.
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

/// `v` limited to [lo, hi].
inline constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// `v` limited to [lo, hi].
inline constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// `v` limited to [0, 1].
inline constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
/// Linear blend from a to b, t clamped to [0, 1].
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
/// Linear blend from a to b, t not clamped.
inline constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where v lies between a and b as a fraction in [0, 1]; 0 when a == b.
inline constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
/// 1 for f >= 0 (including zero), else -1.
inline constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline float Abs(float f) { return std::fabs(f); }
inline int Abs(int v) { return v < 0 ? -v : v; }
inline constexpr float Min(float a, float b) { return a < b ? a : b; }
inline constexpr float Max(float a, float b) { return a > b ? a : b; }
inline constexpr int Min(int a, int b) { return a < b ? a : b; }
inline constexpr int Max(int a, int b) { return a > b ? a : b; }
inline float Sqrt(float f) { return std::sqrt(f); }
/// Trigonometry in radians, as the C library.
inline float Sin(float radians) { return std::sin(radians); }
inline float Cos(float radians) { return std::cos(radians); }
inline float Tan(float radians) { return std::tan(radians); }
inline float Asin(float f) { return std::asin(f); }
inline float Acos(float f) { return std::acos(f); }
inline float Atan(float f) { return std::atan(f); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Pow(float f, float p) { return std::pow(f, p); }
inline float Exp(float p) { return std::exp(p); }
inline float Log(float f) { return std::log(f); }
inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
/// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline float Round(float f) { return std::nearbyint(f); }
inline int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
inline int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }

/// Steps current toward target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);
/// Smallest signed difference target - current between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
/// t wrapped into [0, length] (like fmod, but also for negative t).
float Repeat(float t, float length);
/// t bounced back and forth between 0 and length.
float PingPong(float t, float length);
/// True when a and b differ by no more than float rounding at their size.
bool Approximately(float a, float b);
/// Hermite blend between from and to with t clamped to [0, 1] (eases in and out).
float SmoothStep(float from, float to, float t);
/// Lerp between two angles in degrees along the shorter way round, t clamped.
float LerpAngle(float a, float b, float t);
/// MoveTowards for angles in degrees: takes the shorter way round and lands exactly on target.
float MoveTowardsAngle(float current, float target, float maxDelta);
/// Critically damped spring step toward target. smoothTime (seconds, at least 0.0001) is about the
/// time to reach target; maxSpeed (units/second) caps the approach; deltaTime in seconds.
/// currentVelocity is read and updated. Never overshoots target.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);

}  // namespace Mathf

/// A 2D vector (screen and stick positions, flat directions).
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x, float y) : x(x), y(y) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
  constexpr bool operator==(const Vector2&) const = default;

  /// Length.
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  /// Squared length (cheap, for comparisons).
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  /// Unit vector in the same direction; the zero vector when the length is below 1e-5.
  Vector2 Normalized() const;

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  /// Linear blend, t clamped to [0, 1].
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

/// A 3D vector: positions, directions, Euler angles (degrees) and scales.
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  constexpr bool operator==(const Vector3&) const = default;

  /// Component by index: 0 = x, 1 = y, 2 = z.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 3 && "Vector3 index must be 0, 1 or 2");
    return i == 0 ? x : (i == 1 ? y : z);
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3 && "Vector3 index must be 0, 1 or 2");
    return i == 0 ? x : (i == 1 ? y : z);
  }

  /// Length.
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  /// Squared length (cheap, for comparisons).
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  /// Unit vector in the same direction; the zero vector when the length is below 1e-5.
  Vector3 Normalized() const;

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  /// Component cross product; in this frame Cross(Up, Forward) == Right and Cross(Forward, Right) == Up.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  /// Linear blend, t clamped to [0, 1].
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  /// Linear blend, t not clamped.
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  /// Steps current toward target by at most maxDistanceDelta, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  /// v with its component along planeNormal removed (planeNormal need not be unit); v for a zero normal.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  /// The part of v along onNormal (need not be unit); zero for a zero normal.
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  /// Unsigned angle between two directions in degrees, 0..180; 0 if either is zero.
  static float Angle(Vector3 from, Vector3 to);
  /// Angle from `from` to `to` in degrees, -180..180; positive when a positive rotation about axis turns
  /// from toward to (SignedAngle(Forward, Right, Up) == 90).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  /// Componentwise product.
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  /// v shortened to at most maxLength.
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  /// dir mirrored off a surface with the given unit normal.
  static constexpr Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }
  /// Critically damped spring step toward target (see Mathf::SmoothDamp); maxSpeed caps the
  /// speed of approach, currentVelocity is read and updated. Never overshoots target.
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

/// A 4D vector (homogeneous points, matrix columns).
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr Vector4() = default;
  constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  /// A 3D vector extended with w.
  constexpr Vector4(Vector3 v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
  constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
  constexpr bool operator==(const Vector4&) const = default;

  /// The x, y, z part.
  constexpr Vector3 XYZ() const { return {x, y, z}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static constexpr Vector4 Zero() { return {0, 0, 0, 0}; }
  static constexpr Vector4 One() { return {1, 1, 1, 1}; }
};

constexpr Vector4 operator*(float s, Vector4 v) { return v * s; }

/// A rotation as a unit quaternion (x, y, z vector part, w scalar part).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  /// No rotation.
  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

  /// Rotation from Euler angles in degrees: roll z first, then pitch x, then yaw y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 degrees);
  /// The Euler angles (degrees) that rebuild this rotation with Euler(); each in [0, 360).
  /// Pitch is read in [0, 90] or [270, 360); at straight up or down the roll is folded into yaw.
  Vector3 EulerAngles() const;

  /// Rotation of `degrees` about `axis` (need not be unit); identity for a zero axis.
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// The angle in degrees [0, 360] and unit axis of this rotation; axis (1, 0, 0) for no rotation.
  void ToAngleAxis(float& degrees, Vector3& axis) const;

  /// Rotation that turns Forward to `forward` and Up as close to `up` as possible. Identity for a zero
  /// forward; when forward is parallel to up it is the shortest turn from Forward to forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  /// Shortest rotation turning direction `from` to direction `to`; identity if either is zero.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);

  /// Angle in degrees (0..180) of the rotation that takes a to b.
  static float Angle(Quaternion a, Quaternion b);
  /// Rotates from toward to by at most maxDegreesDelta degrees, landing exactly on to.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  /// Spherical blend along the shorter arc, t clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  /// Spherical blend along the shorter arc, t not clamped.
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Componentwise blend along the shorter arc, normalised; t clamped to [0, 1]. Cheaper than Slerp.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  /// Componentwise blend along the shorter arc, normalised; t not clamped.
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);

  /// The opposite rotation.
  static Quaternion Inverse(Quaternion q);
  /// Unit-length copy; identity when the length is (almost) zero.
  Quaternion Normalized() const;
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  /// Composition: the result applies b first, then a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  /// v rotated by q.
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;
};

/// A linear RGBA colour, components 0..1 (alpha 1 is opaque).
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  /// Fully transparent black.
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }

  /// Componentwise blend including alpha, t clamped to [0, 1].
  static constexpr Color Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  /// Scales all four components (alpha too).
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  /// Componentwise product (tinting).
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

constexpr Color operator*(float s, Color c) { return c * s; }

/// A 4x4 transform, stored column-major: m[col * 4 + row]. Default-constructed it is all zeros.
struct Matrix4x4 {
  float m[16] = {};

  static Matrix4x4 Identity();
  /// Translation * rotation * scale: scales first, then rotates, then moves to pos.
  static Matrix4x4 TRS(Vector3 pos, Quaternion rot, Vector3 scale);
  /// The inverse transform; the zero matrix when this one is singular.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  float Determinant() const;

  /// Composition: (a * b) applies b first, then a.
  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
  /// Transforms a point with the full matrix, dividing by the resulting w (for projections).
  Vector3 MultiplyPoint(Vector3 p) const;
  /// Transforms a point with rotation, scale and translation only (affine transforms, faster).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  /// Transforms a direction: rotation and scale, no translation.
  Vector3 MultiplyVector(Vector3 v) const;
  /// The translation part.
  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  Vector4 GetColumn(int col) const;
  Vector4 GetRow(int row) const;

  /// Element at (row, col), both 0..3.
  float operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4 && "Matrix4x4 row and column must be 0..3");
    return m[col * 4 + row];
  }
  float& operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4 && "Matrix4x4 row and column must be 0..3");
    return m[col * 4 + row];
  }
  bool operator==(const Matrix4x4& o) const;
};

/// Text forms for logs and test failure messages, e.g. "(1, 2, 3)".
std::ostream& operator<<(std::ostream& os, Vector2 v);
std::ostream& operator<<(std::ostream& os, Vector3 v);
std::ostream& operator<<(std::ostream& os, Vector4 v);
std::ostream& operator<<(std::ostream& os, Quaternion q);
std::ostream& operator<<(std::ostream& os, Color c);
std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat);

}  // namespace peck
