// World-space computations: the chain of ancestors walked level by level for points and rotations, and
// the cached local-to-world matrices filled by one walk without recursion for ordinary depths.
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformInternal.h"

#include <cmath>

using namespace TransformMath;

namespace {

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b) {
    Matrix3x3f out;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            out.Get(row, column) =
                a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
        }
    }
    return out;
}

Matrix3x3f RotationScale(const Quaternionf& rotation, const Vector3f& scale) {
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    Matrix3x3f s;
    s.SetScale(scale);
    return Multiply(r, s);
}

// Mirrored bits combine as parity, the others as OR.
TransformType AccumulateType(TransformType value, TransformType local) {
    return static_cast<TransformType>(((value | local) & ~kOddNegativeScaleTransform) |
                                      ((value ^ local) & kOddNegativeScaleTransform));
}

} // namespace

TransformType Transform::CombineTransformTypes(TransformType accumulated, const Transform& bottom) {
    TransformType value = accumulated;
    if (value & kOddNegativeScaleTransform) {
        value &= ~kOddNegativeScaleTransform;
        for (const Transform* walk = &bottom; walk != nullptr; walk = walk->m_Father) {
            value = AccumulateType(value, walk->m_LocalType);
        }
    }
    if (value & kNonUniformScaleTransform) {
        value &= ~kUniformScaleTransform;
    }
    return value;
}

TransformType Transform::ComputeLocalMatrix(Matrix4x4f& out) const {
    if (m_LocalType != 0) {
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    } else {
        out.SetTranslationRotation(m_LocalPosition, m_LocalRotation);
    }
    return m_LocalType;
}

Vector3f Transform::ComputeWorldPosition() const {
    Vector3f p = m_LocalPosition;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father) {
        p = a->m_LocalPosition + Rotate(a->m_LocalRotation, Scale(a->m_LocalScale, p));
    }
    return p;
}

Quaternionf Transform::ComputeWorldRotation() const {
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father) {
        q = a->m_LocalRotation * q;
    }
    return q;
}

void Transform::ComputeWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const {
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father) {
        position = a->m_LocalPosition + Rotate(a->m_LocalRotation, Scale(a->m_LocalScale, position));
        rotation = a->m_LocalRotation * rotation;
    }
}

TransformType Transform::ComputeWorldPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const {
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    TransformType type = m_LocalType;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father) {
        position = a->m_LocalPosition + Rotate(a->m_LocalRotation, Scale(a->m_LocalScale, position));
        rotation = a->m_LocalRotation * rotation;
        type = AccumulateType(type, a->m_LocalType);
    }
    if (type & kNonUniformScaleTransform) {
        type &= ~kUniformScaleTransform;
    }
    return type;
}

Matrix3x3f Transform::ComputeWorldRotationAndScale() const {
    Matrix3x3f own = RotationScale(m_LocalRotation, m_LocalScale);
    return m_Father != nullptr ? Multiply(m_Father->ComputeWorldRotationAndScale(), own) : own;
}

Matrix3x3f Transform::ComputeWorldScaleMatrix() const {
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(ComputeWorldRotation()), inverseRotation);
    return Multiply(inverseRotation, ComputeWorldRotationAndScale());
}

Vector3f Transform::ComputeLossyScale() const {
    Matrix3x3f m = ComputeWorldScaleMatrix();
    return {m.m_Data[0], m.m_Data[4], m.m_Data[8]};
}

TransformType Transform::ComputeLocalToWorldMatrix(Matrix4x4f& out) {
    if (m_WorldCacheValid) {
        out = m_CachedLocalToWorld;
        return m_CachedWorldType;
    }
    Transform* stack[kMaxCacheStack];
    int count = 0;
    stack[count++] = this;
    Transform* base = nullptr;
    Transform* next = m_Father;
    while (next != nullptr) {
        if (next->m_WorldCacheValid) {
            base = next;
            break;
        }
        if (count == kMaxCacheStack) {
            break;
        }
        stack[count++] = next;
        next = next->m_Father;
    }
    TransformType accumulated = 0;
    if (base == nullptr && next != nullptr) {
        // Deeper than the stack: the next ancestor is computed by the slower continuation.
        Matrix4x4f ignored;
        accumulated = next->ComputeLocalToWorldMatrixDeep(ignored);
        base = next;
    }
    while (count > 0) {
        Transform* entry = stack[--count];
        Matrix4x4f local;
        TransformType localType = entry->ComputeLocalMatrix(local);
        if (base != nullptr) {
            accumulated |= localType | base->m_CachedWorldType;
            MultiplyMatrices4x4(base->m_CachedLocalToWorld, local, entry->m_CachedLocalToWorld);
        } else {
            entry->m_CachedLocalToWorld = local;
            accumulated |= localType;
        }
        entry->m_CachedWorldType = CombineTransformTypes(accumulated, *entry);
        entry->m_WorldCacheValid = true;
        base = entry;
    }
    out = m_CachedLocalToWorld;
    return m_CachedWorldType;
}

TransformType Transform::ComputeLocalToWorldMatrixDeep(Matrix4x4f& out) {
    if (m_WorldCacheValid) {
        out = m_CachedLocalToWorld;
        return m_CachedWorldType;
    }
    TransformType type = ComputeLocalMatrix(out);
    for (Transform* a = m_Father; a != nullptr; a = a->m_Father) {
        if (a->m_WorldCacheValid) {
            MultiplyMatrices4x4(a->m_CachedLocalToWorld, out, out);
            type |= a->m_CachedWorldType;
            break;
        }
        Matrix4x4f local;
        type |= a->ComputeLocalMatrix(local);
        MultiplyMatrices4x4(local, out, out);
    }
    m_CachedLocalToWorld = out;
    m_CachedWorldType = CombineTransformTypes(type, *this);
    m_WorldCacheValid = true;
    return type;
}

Matrix4x4f Transform::GetLocalToWorldMatrixByValue() {
    Matrix4x4f out;
    ComputeLocalToWorldMatrix(out);
    return out;
}

Matrix4x4f Transform::ComputeWorldToLocalMatrix() const {
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalType != 0) {
        Matrix4x4f scale;
        scale.SetScale(InverseScale(m_LocalScale));
        MultiplyMatrices4x4(scale, m, m);
    }
    if (m_Father != nullptr) {
        MultiplyMatrices4x4(m, m_Father->ComputeWorldToLocalMatrix(), m);
    }
    return m;
}

Matrix4x4f Transform::ComputeLocalToWorldNoScale() const {
    Vector3f position;
    Quaternionf rotation;
    ComputeWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTranslationRotation(position, rotation);
    return m;
}

Matrix4x4f Transform::ComputeWorldToLocalNoScale() const {
    Vector3f position;
    Quaternionf rotation;
    ComputeWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const {
    Vector3f p = point;
    for (const Transform* a = this; a != nullptr; a = a->m_Father) {
        p = a->m_LocalPosition + Rotate(a->m_LocalRotation, Scale(a->m_LocalScale, p));
    }
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const {
    Vector3f p = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    p = Rotate(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_LocalType != 0) {
        p = Scale(p, InverseScale(m_LocalScale));
    }
    return p;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const {
    return Rotate(ComputeWorldRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const {
    return Rotate(Conjugate(ComputeWorldRotation()), direction);
}

Vector3f Transform::TransformVector(const Vector3f& vector) const {
    Vector3f v = vector;
    for (const Transform* a = this; a != nullptr; a = a->m_Father) {
        v = Rotate(a->m_LocalRotation, Scale(a->m_LocalScale, v));
    }
    return v;
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const {
    Vector3f v = m_Father != nullptr ? m_Father->InverseTransformVector(vector) : vector;
    v = Rotate(Conjugate(m_LocalRotation), v);
    if (m_LocalType != 0) {
        v = Scale(v, InverseScale(m_LocalScale));
    }
    return v;
}

void Transform::SetWorldPosition(const Vector3f& position) {
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetWorldPositionWithoutNotify(const Vector3f& position) {
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetWorldRotation(const Quaternionf& rotation) {
    Quaternionf local = m_Father != nullptr ? Conjugate(m_Father->ComputeWorldRotation()) * rotation : rotation;
    StoreLocalRotation(NormalizeSafe(local));
}

void Transform::SetWorldRotationUnnormalized(const Quaternionf& rotation) {
    StoreLocalRotation(m_Father != nullptr ? Conjugate(m_Father->ComputeWorldRotation()) * rotation : rotation);
}

void Transform::SetWorldRotationWithoutNotify(const Quaternionf& rotation) {
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->ComputeWorldRotation()) * rotation : rotation;
}

void Transform::SetWorldPositionAndRotationWithoutNotify(const Vector3f& position, const Quaternionf& rotation) {
    if (m_Father != nullptr) {
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(m_Father->ComputeWorldRotation()) * rotation);
    } else {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
}

void Transform::SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation) {
    SetWorldPositionAndRotationWithoutNotify(position, rotation);
    NotifyChange(kPositionChanged | kRotationChanged);
}

void Transform::RestoreWorldScale(const Matrix3x3f& worldRotationAndScale) {
    m_LocalScale = {1, 1, 1};
    Matrix3x3f inverse = ComputeWorldRotationAndScale();
    inverse.Invert();
    Matrix3x3f x = Multiply(inverse, worldRotationAndScale);
    m_LocalScale = {x.m_Data[0], x.m_Data[4], x.m_Data[8]};
    RecomputeScaleType();
}

void Transform::RotateAroundLocal(const Vector3f& axis, float radians) {
    float squared = SqrMagnitude(axis);
    if (squared > 1e-5f) {
        RotateAroundLocalAxis(axis * (1.0f / std::sqrt(squared)), radians);
    }
}

void Transform::RotateAroundLocalAxis(const Vector3f& unitAxis, float radians) {
    float s = std::sin(radians * 0.5f);
    Quaternionf q{unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(radians * 0.5f)};
    Quaternionf rotated = q * m_LocalRotation;
    m_LocalRotation = rotated / Magnitude(rotated);
    NotifyChange(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians) {
    Vector3f axis = InverseTransformDirection(worldAxis);
    float squared = SqrMagnitude(axis);
    if (squared <= 1e-5f) {
        return;
    }
    axis = axis * (1.0f / std::sqrt(squared));
    float s = std::sin(radians * 0.5f);
    Quaternionf q{axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f)};
    Quaternionf rotated = m_LocalRotation * q;
    m_LocalRotation = rotated / Magnitude(rotated);
    NotifyChange(kRotationChanged);
}
