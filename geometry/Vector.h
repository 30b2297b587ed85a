// Three-vectors and 4x4 matrices of 32-bit floats, the algebra the sphere geometry rests on.
//
// Numbers: every formula is evaluated in x87 extended precision (long double) in the order its
// parentheses give and rounded to float only where a value is stored. Values handed to sqrt, sin
// and cos are rounded to double first. The build forbids fused multiply-adds.
#pragma once

#include "geometry/Extended.h"
#include "platform/Types.h"

struct Vector3 {
    float x, y, z;
    Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// Row-major: m[4r + c] is row r, column c; acts on the column (x, y, z, 1).
struct Matrix4 {
    float m[16];
};

// ((x*x + y*y) + z*z) rounded to double, its square root kept at extended precision.
Extended length(const Vector3& v);
// In place: v / fl(length(v)).
void normalize(Vector3& v);
Vector3 divideBy(Vector3& v, float s);
Vector3 multiplyBy(Vector3& v, float k);
Vector3 cross(const Vector3& a, const Vector3& b);
bool sameVector(const Vector3& a, const Vector3& b);
// In place: v := M v, divided by the weight w when w is not 1.
void transform(Vector3& v, const Matrix4& M);
Matrix4 scaledIdentity(float s);
// Right-handed rotation by t radians about the axis a, which is used as given (not normalised).
Matrix4 rotationAbout(const Vector3& a, float t);
