#pragma once

// Keyframed curves over float, Vector3f and Quaternionf, evaluated as cubic Hermite segments.
//
// Each curve keeps two evaluation caches: the coefficients of the segment evaluated last, so that
// repeated evaluation inside one segment costs one cubic polynomial. Wrapped evaluation (Evaluate) and
// clamped evaluation (EvaluateClamp) have a cache each and never disturb each other. Evaluation writes the
// caches, so one curve is evaluated by one thread at a time.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// One key. A slope component of +infinity marks a stepped (constant) segment.
template <typename T>
struct KeyframeTpl {
    float time; // seconds
    T value;
    T inSlope;  // derivative arriving at the key
    T outSlope; // derivative leaving the key

    KeyframeTpl() = default;
    // Both slopes zero.
    KeyframeTpl(float inTime, const T& inValue);
    KeyframeTpl(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime), value(inValue), inSlope(inIn), outSlope(inOut) {}

    // Float keys are four floats without padding: arrays of them are read in one copy.
    static constexpr bool kBulkCopy = std::is_same_v<T, float>;
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

using Keyframe = KeyframeTpl<float>;

// Within [time, timeEnd) the value at t is coeff[3] + d * (coeff[2] + d * (coeff[1] + d * coeff[0])) with
// d = t - time, per component. Invalid while time is +infinity.
template <typename T>
struct AnimationCurveCache {
    int32_t index; // left key of the cached segment
    float time;    // start of the cached range
    float timeEnd; // end of the cached range, exclusive
    T coeff[4];    // cubic, quadratic, linear, constant

    AnimationCurveCache();
    // Sets index 0 and time +infinity; the rest is left as it is.
    void Invalidate();
};

// Infinity modes, what a curve does before its first and after its last key.
enum : int32_t {
    kInfinityPingPong = 0,
    kInfinityRepeat = 1,
    kInfinityClamp = 2,
    // Evaluated like repeat, always through the uncached path.
    kInfinityRepeatUncached = 3,
};

// The infinity mode for a script-facing WrapMode value.
int32_t WrapModeToCurveInfinity(int32_t wrapMode);

// The serialised form (type version 2), fields in this order, each with meta flags 1: "m_Curve" ("vector"
// of "Keyframe" with "time", "value", "inSlope", "outSlope", key fields with meta flags 0),
// "m_PreInfinity", "m_PostInfinity", "m_RotationOrder" ("int"). The caches are not serialised; reading
// invalidates them.
template <typename T>
class AnimationCurveTpl {
public:
    using Keyframe = KeyframeTpl<T>;
    using Cache = AnimationCurveCache<T>;
    using KeyframeContainer = dynamic_array<Keyframe>;

    // No keys, clamped at both ends, rotation order 4.
    AnimationCurveTpl();

    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", 1);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
        transfer.Transfer(m_RotationOrder, "m_RotationOrder", 1);
        if constexpr (TransferFunction::kIsReading) {
            InvalidateCaches();
        }
    }

    // Wrapped evaluation through the wrapped cache; 0 without keys. This and the next two: float curves only.
    float Evaluate(float t);
    // Wrapped evaluation that neither reads nor writes a cache (beyond seeding the key search).
    float EvaluateWithoutCache(float t) const;
    // t with the infinity modes applied; the curve must have a key.
    float WrapTime(float t) const;

    // Clamped evaluation through the clamp cache. Quaternions come back as evaluated, not normalised. A
    // curve without keys gives zero.
    T EvaluateClamp(float t);

    // The segment (lhs, rhs) containing t, trying the three keys after or before the cache's index first.
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    // Fills cache with the coefficients of segment (lhs, rhs), its range shifted by timeOffset.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    void InvalidateCaches();

    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Inserts in time order and returns the index; -1 (and no change) when a key has exactly that time.
    int AddKey(const Keyframe& key);
    // Removes keys whose time or value is infinite or NaN (slopes are not checked).
    void RemoveInvalidKeys();

    // Both take a script-facing WrapMode value and invalidate the caches.
    void SetPreInfinity(int32_t wrapMode);
    void SetPostInfinity(int32_t wrapMode);
    int32_t GetPreInfinityInternal() const { return m_PreInfinity; }
    // The infinity modes as stored (no WrapMode conversion), for records that keep them so.
    void SetInfinityInternal(int32_t pre, int32_t post) {
        m_PreInfinity = pre;
        m_PostInfinity = post;
        InvalidateCaches();
    }
    int32_t GetPostInfinityInternal() const { return m_PostInfinity; }

    RotationOrder GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(RotationOrder order) { m_RotationOrder = order; }

    // Slopes of key index from its neighbours (the first and last keys wrap round); bias -1..1 leans
    // towards the previous or the next segment.
    void SmoothTangents(int index, float bias);
    // Appends a key at time repeating the first key, then smooths the first and last keys.
    void AddLoopKey(float time);
    // Keeps the last key in the hemisphere of the one before it, then smooths it (quaternion curves only).
    void EnsureQuaternionContinuityAtEnd();

    // Copies the part between start and end into destination, times shifted so that start becomes 0.
    // False (destination untouched) for an empty curve or a range of at most 0.001; else whether the
    // destination has keys.
    bool CopyRange(AnimationCurveTpl& destination, float start, float end) const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Direct key access; callers that change keys through it call InvalidateCaches.
    KeyframeContainer& GetKeys() { return m_Curve; }

    const Cache& GetEvaluationCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

private:
    // Fills cache with the constant value over [begin, end).
    static void SetConstantCache(Cache& cache, int index, float begin, float end, const T& value);
    T EvaluateCache(const Cache& cache, float t) const;
    int FindClosestKey(float t) const;
    int FindSegment(float t) const;

    Cache m_Cache;
    Cache m_ClampCache;
    KeyframeContainer m_Curve{kMemDynamicArray};
    int32_t m_PreInfinity = kInfinityClamp;
    int32_t m_PostInfinity = kInfinityClamp;
    RotationOrder m_RotationOrder = kOrderDefault;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

// The key on segment (lhs, rhs) at time t, with the segment's slope there as both slopes. Outside the
// segment (beyond 0.001 % of it) the nearer key's value with zero slopes.
template <typename T>
KeyframeTpl<T> SplitKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);

// Members that serve one curve type only: defined as specialisations for it, so the other curve types
// never compile them (clang 14 instantiates constrained members of an explicit instantiation regardless),
// and using them on another type fails to link.
template <>
float AnimationCurveTpl<float>::Evaluate(float t);
template <>
float AnimationCurveTpl<float>::EvaluateWithoutCache(float t) const;
template <>
float AnimationCurveTpl<float>::WrapTime(float t) const;
template <>
void AnimationCurveTpl<Quaternionf>::EnsureQuaternionContinuityAtEnd();

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template struct AnimationCurveCache<float>;
extern template struct AnimationCurveCache<Vector3f>;
extern template struct AnimationCurveCache<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
