#pragma once
// 4x4 affine/projective matrix, stored row-major: m[row][col]. Points are column vectors.
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine {

struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 Rotate(Quaternion q);
    // Translation * rotation * scale.
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);

    // General inverse; a singular matrix gives the zero matrix.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transposed() const;
    float Determinant() const;
    Vector3 MultiplyPoint(Vector3 p) const;        // with the projective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;     // affine only
    Vector3 MultiplyVector(Vector3 v) const;       // no translation
    Vector4 operator*(Vector4 v) const;
    Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
    Vector4 GetColumn(int c) const { return {m[0][c], m[1][c], m[2][c], m[3][c]}; }
    Vector4 GetRow(int r) const { return {m[r][0], m[r][1], m[r][2], m[r][3]}; }
    bool operator==(const Matrix4x4&) const = default;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
// a * b for affine matrices (last row 0 0 0 1), as operator* gives for them, in fewer steps.
Matrix4x4 MultiplyAffine(const Matrix4x4& a, const Matrix4x4& b);

}  // namespace engine
