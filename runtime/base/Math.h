/*
 * Supplies value types for vectors, colours and 4x4 matrices, with the arithmetic that joins them.
 * Matrices are built by static functions, combined by multiplication, and then applied to points
 * or directions. The functions return new values and leave their operands unchanged. Interpolation
 * does not clamp its factor, while conversion to 8-bit channels does clamp.
 */
#pragma once
// Small vector, colour and matrix types shared by the whole runtime.
// Matrices are column-major 4x4 (m[column][row]); points are column vectors.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace rt {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison, with no tolerance for rounding.
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};

inline float length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline float distance(Vec3 a, Vec3 b) {
    return length(a - b);
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// t is not clamped: values outside 0..1 continue past the ends, so lerp(2, 6, 1.5) gives 8.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

/// A colour with float channels 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    /// From 8-bit channels, as the content gives them.
    static constexpr Color bytes(int r, int g, int b, int a = 255) {
        return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

/// 8-bit channel of a float channel, rounded and clamped.
inline uint8_t toByte(float c) {
    // Clamping comes first because a result outside 0..255 would wrap in uint8_t. 0.5 becomes
    // 127.5, which lround takes away from zero to 128.
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

struct Mat4 {
    // All zero by default, so a fresh Mat4 is not the identity.
    std::array<std::array<float, 4>, 4> m{}; // m[col][row]

    static Mat4 identity() {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            r.m[i][i] = 1;
        return r;
    }
    static Mat4 translation(Vec3 t) {
        Mat4 r = identity();
        r.m[3][0] = t.x;
        r.m[3][1] = t.y;
        r.m[3][2] = t.z;
        return r;
    }
    static Mat4 scaling(Vec3 s) {
        Mat4 r;
        r.m[0][0] = s.x;
        r.m[1][1] = s.y;
        r.m[2][2] = s.z;
        // Without this 1, translation * scaling would lose its translation, because the product
        // multiplies that column by it.
        r.m[3][3] = 1;
        return r;
    }
    /// Rotation from Euler angles in degrees, applied about Z first, then X, then Y.
    static Mat4 rotationEuler(Vec3 deg);

    // Rows of this matrix times columns of o, so a * b applies b first: translation by 10 times
    // scaling by 2 takes x = 3 to 16, the other order takes it to 26.
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += m[k][row] * o.m[c][k];
                r.m[c][row] = s;
            }
        return r;
    }
    // Takes w as 1 and does not divide by a resulting w, so it suits affine matrices only.
    Vec3 transformPoint(Vec3 p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
    }
    // Leaves out the translation column: directions and offsets turn and scale but do not move.
    Vec3 transformVector(Vec3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
    Vec3 translationPart() const { return {m[3][0], m[3][1], m[3][2]}; }
    /// Inverse of an affine matrix (rotation, scale and translation; no projection).
    Mat4 inverseAffine() const;
};

inline Mat4 Mat4::rotationEuler(Vec3 deg) {
    float cx = std::cos(deg.x * kDegToRad), sx = std::sin(deg.x * kDegToRad);
    float cy = std::cos(deg.y * kDegToRad), sy = std::sin(deg.y * kDegToRad);
    float cz = std::cos(deg.z * kDegToRad), sz = std::sin(deg.z * kDegToRad);
    Mat4 rx = identity(), ry = identity(), rz = identity();
    rx.m[1][1] = cx;
    rx.m[2][1] = -sx;
    rx.m[1][2] = sx;
    rx.m[2][2] = cx;
    ry.m[0][0] = cy;
    ry.m[2][0] = sy;
    ry.m[0][2] = -sy;
    ry.m[2][2] = cy;
    rz.m[0][0] = cz;
    rz.m[1][0] = -sz;
    rz.m[0][1] = sz;
    rz.m[1][1] = cz;
    // The rightmost factor acts first. With 90 degrees about both Z and X, (1,0,0) goes to (0,1,0)
    // and then to (0,0,1).
    return ry * rx * rz;
}

inline Mat4 Mat4::inverseAffine() const {
    // Invert the upper 3x3 by cofactors, then the translation.
    const auto& a = m;
    // Cofactors of row 0: the determinant expands along that row, and the same three values fill
    // column 0 of the inverse.
    float c00 = a[1][1] * a[2][2] - a[2][1] * a[1][2];
    float c01 = a[2][1] * a[0][2] - a[0][1] * a[2][2];
    float c02 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    float det = a[0][0] * c00 + a[1][0] * c01 + a[2][0] * c02;
    Mat4 r = identity();
    // A matrix that flattens space, such as one with a zero scale on an axis, has no inverse; the
    // caller gets the identity and no other sign of it.
    if (std::fabs(det) < 1e-20f) return r;
    float inv = 1.0f / det;
    r.m[0][0] = c00 * inv;
    r.m[0][1] = c01 * inv;
    r.m[0][2] = c02 * inv;
    r.m[1][0] = (a[2][0] * a[1][2] - a[1][0] * a[2][2]) * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[2][0] * a[0][2]) * inv;
    r.m[1][2] = (a[1][0] * a[0][2] - a[0][0] * a[1][2]) * inv;
    r.m[2][0] = (a[1][0] * a[2][1] - a[2][0] * a[1][1]) * inv;
    r.m[2][1] = (a[2][0] * a[0][1] - a[0][0] * a[2][1]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[1][0] * a[0][1]) * inv;
    // From p = A*q + t follows q = inv(A)*p - inv(A)*t, so the translation must pass through the
    // inverted 3x3, which has to be filled in by now. For scale 2 and translation 10 the inverse
    // has scale 0.5 and translation -5, which takes 16 back to 3.
    Vec3 t = translationPart();
    Vec3 it = r.transformVector(t);
    r.m[3][0] = -it.x;
    r.m[3][1] = -it.y;
    r.m[3][2] = -it.z;
    return r;
}

} // namespace rt
