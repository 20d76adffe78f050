#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// Rotation and scale part of a transform. Column-major: element (row r, column c) is m_Data[c * 3 + r].
class Matrix3x3f {
public:
    float m_Data[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    Matrix3x3f() = default;

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }

    // The upper-left 3x3 block of m.
    static Matrix3x3f FromMatrix4x4(const Matrix4x4f& m);

    Matrix3x3f& SetIdentity();
    // The three vectors become columns 0, 1 and 2.
    Matrix3x3f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetScale(const Vector3f& scale);
    // The rotation R with R * from = to; both must be unit vectors.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    Matrix3x3f& Transpose();

    // False for a singular matrix, which then holds zeros.
    bool Invert();
    // The transposed inverse, for transforming normals; transposes even when the inversion failed.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const {
        return {m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z};
    }
};

// R = Ry(y) * Rx(x) * Rz(z), angles in radians: Z is applied first, then X, then Y (rotation order 4).
void EulerToMatrix(const Vector3f& angles, Matrix3x3f& out);
// Orthonormal basis with column 2 along view. False with an identity out for a too-short view or an up
// parallel to it; false with out untouched when the basis is not orthonormal within 1e-6.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// The unit-quaternion matrix; q is not normalised first.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
// Normalised result.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);
