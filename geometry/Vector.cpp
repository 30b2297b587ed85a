/*
 * Lifts float operands to Extended, evaluates each formula there and stores components through fl.
 * Regrouping a formula can change its last bit, so the parentheses matter. normalize and transform
 * both end in divideBy, whose divisor is already a rounded float.
 */
#include "geometry/Vector.h"

#include "geometry/Extended.h"

Extended length(const Vector3& v) {
    const Extended sum = (Extended(v.x) * v.x + Extended(v.y) * v.y) + Extended(v.z) * v.z;
    return xsqrt(toDouble(sum));
}

void normalize(Vector3& v) {
    // A zero vector has length 0, and 0 / 0 leaves NaN in its components.
    const float L = fl(length(v));
    divideBy(v, L);
}

// Changes v and also returns a copy; s is passed by value, so it may be one of v's own components.
Vector3 divideBy(Vector3& v, float s) {
    v.x = fl(Extended(v.x) / s);
    v.y = fl(Extended(v.y) / s);
    v.z = fl(Extended(v.z) / s);
    return v;
}

Vector3 multiplyBy(Vector3& v, float k) {
    v.x = fl(Extended(k) * v.x);
    v.y = fl(Extended(k) * v.y);
    v.z = fl(Extended(k) * v.z);
    return v;
}

Vector3 cross(const Vector3& a, const Vector3& b) {
    return Vector3(fl(Extended(a.y) * b.z - Extended(a.z) * b.y),
                   fl(Extended(a.z) * b.x - Extended(a.x) * b.z),
                   fl(Extended(a.x) * b.y - Extended(a.y) * b.x));
}

// Exact comparison: -0 equals +0, and a vector holding a NaN differs even from itself.
bool sameVector(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void transform(Vector3& v, const Matrix4& M) {
    const float* m = M.m;
    const Extended x = v.x, y = v.y, z = v.z;
    Vector3 r(fl(((m[0] * x + m[1] * y) + m[2] * z) + m[3]),
              fl(((m[4] * x + m[5] * y) + m[6] * z) + m[7]),
              fl(((m[8] * x + m[9] * y) + m[10] * z) + m[11]));
    const float w = fl(((m[12] * x + m[13] * y) + m[14] * z) + m[15]);
    // A last row of 0 0 0 1 gives exactly 1 for finite input, which skips the division and its
    // second rounding.
    if (w != 1.0f) divideBy(r, w);
    v = r;
}

Matrix4 scaledIdentity(float s) {
    Matrix4 r;
    for (float& e : r.m) e = 0.0f;
    r.m[0] = r.m[5] = r.m[10] = s;
    r.m[15] = 1.0f;
    return r;
}

Matrix4 rotationAbout(const Vector3& a, float t) {
    const float c = fl(xcos(t));
    const float s = fl(xsin(t));
    const Extended omc = Extended(1.0f) - c; // 1 - c, the float c subtracted from 1.0
    const Extended x = a.x, y = a.y, z = a.z;

    Matrix4 r = scaledIdentity(1.0f);
    float* m = r.m;
    // For the axis (0, 0, 1) this gives m[0] = c, m[1] = -s, m[4] = s and m[10] = 1.
    m[0] = fl((1.0f - x * x) * c + x * x);
    m[1] = fl((x * y) * omc - z * s);
    m[2] = fl((x * z) * omc + y * s);
    m[3] = 0.0f;
    m[4] = fl((x * y) * omc + z * s);
    m[5] = fl((1.0f - y * y) * c + y * y);
    m[6] = fl((y * z) * omc - x * s);
    m[7] = 0.0f;
    m[8] = fl((x * z) * omc - y * s);
    m[9] = fl((y * z) * omc + x * s);
    m[10] = fl((1.0f - z * z) * c + z * z);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
    return r;
}
