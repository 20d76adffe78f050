#pragma once

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

// Column-major 4x4 matrix acting on column vectors: element (row r, column c) is m_Data[c * 4 + r], the
// translation is entries 12, 13 and 14, and A * B applies B first.
class Matrix4x4f {
public:
    float m_Data[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Matrix4x4f() = default;

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    // Stored as "Matrix4x4f": sixteen floats row by row ("e01" is row 0, column 1), so the stored order
    // is not the memory order.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    // Sixteen floats, whatever their order: the least a stored matrix takes.
    static constexpr uint64_t kMinStoredSize = 64;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        static constexpr const char* kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                   "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
            }
        }
    }

    Matrix4x4f& SetIdentity();
    // Upper 3x3 from m, no translation, bottom row (0, 0, 0, 1).
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    // Exact 4x4 determinant in doubles, rounded once.
    float GetDeterminant() const;
    // this = this * other.
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);

    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows 0..2 become x, y and z: the inverse of an orthonormal basis.
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& scale);
    // this = this * Scale(s).
    Matrix4x4f& ScaleAxes(const Vector3f& s);
    // this = this * Translate(v).
    Matrix4x4f& Translate(const Vector3f& v);
    Matrix4x4f& SetTranslate(const Vector3f& v);
    Matrix4x4f& Transpose();

    // Projections: view space looks down -Z; clip depth runs from -1 at near to +1 at far.
    // Note the order of the frustum's arguments: top before bottom.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float nearPlane, float farPlane);
    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float nearPlane, float farPlane);
    // x and y scale both equal to cotangent.
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float nearPlane, float farPlane);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    Matrix4x4f& SetTranslationRotation(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Inverse of SetTranslationRotation.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    Vector3f GetPosition() const { return {m_Data[12], m_Data[13], m_Data[14]}; }

    // Upper 3x4 times (p, 1); no perspective divide.
    Vector3f MultiplyPoint3(const Vector3f& p) const {
        return {m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]};
    }
    // Upper 3x3 times v.
    Vector3f MultiplyVector3(const Vector3f& v) const {
        return {m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z};
    }
};

// out = a * b; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// Affine product (the bottom rows are taken as (0, 0, 0, 1)); out must differ from a and b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// 0 no scale, 1 uniform scale, 2 non-uniform or degenerate scale, judged on the lengths of columns 0..2.
int ClassifyMatrixScale(const Matrix4x4f& m, float tolerance);

// General inverse; in and out may be the same matrix. False (out all zero) on an exactly zero pivot.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);
// Inverse of an affine matrix; the bottom row of in is not read. False (out all zero) when det^2 < 1e-25.
bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out);

// True when every entry differs by at most tolerance; a NaN entry makes it false.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance);

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out);

// out[i] = upper 3x3 * in[i]; nothing when count <= 0.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// Upper 3x3 applied to Vector3f values read and written at byte strides.
void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                                int count);
// Upper 3x4 applied to points (p, 1) read and written at byte strides.
void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            int count);
