#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>

Quaternionf EulerToQuaternion(const Vector3f& v, RotationOrder order) {
    const Vector3f half = v * 0.5f;
    const Quaternionf qx(std::sin(half.x), 0.0f, 0.0f, std::cos(half.x));
    const Quaternionf qy(0.0f, std::sin(half.y), 0.0f, std::cos(half.y));
    const Quaternionf qz(0.0f, 0.0f, std::sin(half.z), std::cos(half.z));
    // The rightmost factor is applied first.
    switch (order) {
        case kOrderXYZ:
            return qz * qy * qx;
        case kOrderXZY:
            return qy * qz * qx;
        case kOrderYZX:
            return qx * qz * qy;
        case kOrderYXZ:
            return qz * qx * qy;
        case kOrderZYX:
            return qx * qy * qz;
        case kOrderZXY:
        default:
            return qy * qx * qz;
    }
}

static float AsinClamped(float s2) {
    return static_cast<float>(std::asin(std::clamp(double(s2), -1.0, 1.0)));
}

static float WrapAngle(float r) {
    if (r < -0.0001f) {
        return r + 6.2831855f;
    }
    if (r > 6.2830853f) {
        return r - 6.2831855f;
    }
    return r;
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;
    if (order < 0 || order >= kRotationOrderCount) {
        order = kOrderDefault;
    }

    // For each order: the axis indices of the first-applied, middle and last-applied rotations.
    static const int kAxes[kRotationOrderCount][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    float s, t, middle, first, last, lockedLast;
    switch (order) {
        case kOrderXYZ:
            s = xz - yw;
            t = yz + xw;
            middle = -AsinClamped(2.0f * s);
            first = std::atan2(2.0f * t, ww - xx - yy + zz);
            last = std::atan2(2.0f * (xy + zw), ww + xx - yy - zz);
            lockedLast = std::atan2(s * (xw - yz) + t * (xz + yw), t * (xw - yz) - s * (xz + yw));
            break;
        case kOrderXZY:
            s = xy + zw;
            t = xw - yz;
            middle = AsinClamped(2.0f * s);
            first = std::atan2(2.0f * t, ww - xx + yy - zz);
            last = std::atan2(2.0f * (yw - xz), ww + xx - yy - zz);
            lockedLast = std::atan2(s * (yz + xw) + t * (xy - zw), t * (yz + xw) - s * (xy - zw));
            break;
        case kOrderYZX:
            s = xy - zw;
            t = xz + yw;
            middle = -AsinClamped(2.0f * s);
            first = std::atan2(2.0f * t, ww + xx - yy - zz);
            last = std::atan2(2.0f * (yz + xw), ww - xx + yy - zz);
            lockedLast = std::atan2(s * (yw - xz) + t * (xy + zw), t * (yw - xz) - s * (xy + zw));
            break;
        case kOrderYXZ:
            s = yz + xw;
            t = yw - xz;
            middle = AsinClamped(2.0f * s);
            first = std::atan2(2.0f * t, ww - xx - yy + zz);
            last = std::atan2(2.0f * (zw - xy), ww - xx + yy - zz);
            lockedLast = std::atan2(s * (xz + yw) + t * (yz - xw), t * (xz + yw) - s * (yz - xw));
            break;
        case kOrderZXY:
            s = yz - xw;
            t = xy + zw;
            middle = -AsinClamped(2.0f * s);
            first = std::atan2(2.0f * t, ww - xx + yy - zz);
            last = std::atan2(2.0f * (xz + yw), ww - xx - yy + zz);
            lockedLast = std::atan2(t * (yz + xw) - s * (xy - zw), -s * (yz + xw) - t * (xy - zw));
            break;
        case kOrderZYX:
        default:
            s = xz + yw;
            t = zw - xy;
            middle = AsinClamped(2.0f * s);
            first = std::atan2(2.0f * t, ww + xx - yy - zz);
            last = std::atan2(2.0f * (xw - yz), ww - xx - yy + zz);
            lockedLast = std::atan2(s * (xy + zw) + t * (xz - yw), t * (xy + zw) - s * (xz - yw));
            break;
    }
    if (std::fabs(s) >= 0.499999f) {
        // Gimbal lock: the first and last axes coincide, so the last one takes the whole twist.
        first = 0.0f;
        last = lockedLast;
    }
    Vector3f result;
    result[kAxes[order][0]] = WrapAngle(first);
    result[kAxes[order][1]] = WrapAngle(middle);
    result[kAxes[order][2]] = WrapAngle(last);
    return result;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t) {
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0f) {
        d = -d;
        q2 = -q2;
    }
    if (d < 0.95f) {
        const float angle = std::acos(d);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) / std::sin(angle);
    }
    return Normalize(q1 + (q2 - q1) * t);
}

bool LookRotation(const Vector3f& view, const Vector3f& up, Quaternionf& out) {
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m)) {
        return false;
    }
    MatrixToQuaternion(m, out);
    return true;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to) {
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 1e-5f || toLength < 1e-5f) {
        return Quaternionf::Identity();
    }
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
