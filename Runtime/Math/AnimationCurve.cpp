#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Component access, so that one template serves all three value types.
inline int ComponentCount(const float&) {
    return 1;
}
inline int ComponentCount(const Vector3f&) {
    return 3;
}
inline int ComponentCount(const Quaternionf&) {
    return 4;
}
inline float& Component(float& v, int) {
    return v;
}
inline float Component(const float& v, int) {
    return v;
}
inline float& Component(Vector3f& v, int i) {
    return v[i];
}
inline float Component(const Vector3f& v, int i) {
    return v[i];
}
inline float& Component(Quaternionf& v, int i) {
    return v[i];
}
inline float Component(const Quaternionf& v, int i) {
    return v[i];
}

template <typename T>
T Zero() {
    T v{};
    for (int i = 0; i < ComponentCount(v); ++i) {
        Component(v, i) = 0.0f;
    }
    return v;
}

// A quaternion is stepped as a whole as soon as one component is; the other types step per component.
template <typename T>
constexpr bool kStepsAsAWhole = std::is_same_v<T, Quaternionf>;

template <typename T>
bool AnyComponentIsInfinity(const T& v) {
    for (int i = 0; i < ComponentCount(v); ++i) {
        if (Component(v, i) == kInfinity) {
            return true;
        }
    }
    return false;
}

template <typename T>
bool IsFinite(const T& v) {
    for (int i = 0; i < ComponentCount(v); ++i) {
        if (!std::isfinite(Component(v, i))) {
            return false;
        }
    }
    return true;
}

float Hermite(float u, float p0, float m1, float m2, float p1) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * p0 + (u3 - 2.0f * u2 + u) * m1 + (u3 - u2) * m2 +
           (3.0f * u2 - 2.0f * u3) * p1;
}

} // namespace

int32_t WrapModeToCurveInfinity(int32_t wrapMode) {
    switch (static_cast<uint32_t>(wrapMode)) {
        case 0:
            return kInfinityRepeatUncached;
        case 2:
            return kInfinityRepeat;
        case 4:
            return kInfinityPingPong;
        case 1:
        case 3:
        default:
            return kInfinityClamp;
    }
}

template <typename T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(Zero<T>()), outSlope(Zero<T>()) {}

template <typename T>
AnimationCurveCache<T>::AnimationCurveCache() : index(0), time(kInfinity), timeEnd(0.0f) {
    for (T& c : coeff) {
        c = Zero<T>();
    }
}

template <typename T>
void AnimationCurveCache<T>::Invalidate() {
    index = 0;
    time = kInfinity;
}

template <typename T>
AnimationCurveTpl<T>::AnimationCurveTpl() = default;

template <typename T>
void AnimationCurveTpl<T>::InvalidateCaches() {
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template <typename T>
T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float t) const {
    const float d = t - cache.time;
    T result;
    for (int i = 0; i < ComponentCount(result); ++i) {
        Component(result, i) =
            Component(cache.coeff[3], i) +
            d * (Component(cache.coeff[2], i) + d * (Component(cache.coeff[1], i) + d * Component(cache.coeff[0], i)));
    }
    return result;
}

template <typename T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, int index, float begin, float end, const T& value) {
    cache.index = index;
    cache.time = begin;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Zero<T>();
    cache.coeff[3] = value;
}

template <typename T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const {
    const int count = GetKeyCount();
    const Keyframe* keys = m_Curve.data();
    // A stale index (keys removed without invalidating) falls through to the search.
    if (cache.index != -1 && cache.index >= 0 && cache.index < count) {
        const int i = cache.index;
        if (keys[i].time < t) {
            for (int k = 0; k < 3; ++k) {
                if (i + 1 + k < count && t < keys[i + 1 + k].time) {
                    lhs = i + k;
                    rhs = std::min(i + k + 1, count - 1);
                    return;
                }
            }
        } else {
            for (int k = 0; k < 3; ++k) {
                if (i - k >= 0 && keys[i - k].time <= t) {
                    lhs = i - k;
                    rhs = std::min(i - k + 1, count - 1);
                    return;
                }
            }
        }
    }
    const Keyframe* found =
        std::upper_bound(keys, keys + count, t, [](float value, const Keyframe& key) { return value < key.time; });
    const int idx = int(found - keys);
    // Callers pass a t within the keys' range; rounding of wrapped times must not step outside it.
    lhs = std::max(idx - 1, 0);
    rhs = std::min(idx, count - 1);
}

template <typename T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const {
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;
    cache.index = lhs;
    float dx = right.time - left.time;
    if (dx < 0.0001f) {
        dx = 0.0001f;
    }
    const float length = 1.0f / (dx * dx);
    const bool wholeStepped =
        kStepsAsAWhole<T> && (AnyComponentIsInfinity(left.outSlope) || AnyComponentIsInfinity(right.inSlope));
    for (int i = 0; i < ComponentCount(left.value); ++i) {
        const float dy = Component(right.value, i) - Component(left.value, i);
        const float m1 = Component(left.outSlope, i);
        const float m2 = Component(right.inSlope, i);
        float& c0 = Component(cache.coeff[0], i);
        float& c1 = Component(cache.coeff[1], i);
        float& c2 = Component(cache.coeff[2], i);
        if (wholeStepped || m1 == kInfinity || m2 == kInfinity) {
            c0 = c1 = c2 = 0.0f;
        } else {
            c0 = length * (dx * m1 + dx * m2 - dy - dy) / dx;
            c1 = length * (dy + 2.0f * dy - dx * m1 - dx * m1 - dx * m2);
            c2 = m1;
        }
        Component(cache.coeff[3], i) = Component(left.value, i);
    }
}

template <>
float AnimationCurveTpl<float>::WrapTime(float t) const {
    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    int32_t mode;
    if (t < begin) {
        mode = m_PreInfinity;
    } else if (t > end) {
        mode = m_PostInfinity;
    } else {
        return t;
    }
    const float length = end - begin;
    const float d = t - begin;
    if (mode == kInfinityClamp) {
        return t < begin ? begin : end;
    }
    if (mode == kInfinityPingPong) {
        const float r = d - 2.0f * length * std::floor(d / (2.0f * length)) - length;
        return begin + (length - std::fabs(r));
    }
    return begin + (d - length * std::floor(d / length));
}

template <>
float AnimationCurveTpl<float>::EvaluateWithoutCache(float t) const {
    if (m_Curve.empty()) {
        return 0.0f;
    }
    if (m_Curve.size() == 1) {
        return m_Curve[0].value;
    }
    const float w = WrapTime(t);
    int lhs, rhs;
    FindIndexForSampling(m_Cache, w, lhs, rhs);
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    if (left.outSlope == kInfinity || right.inSlope == kInfinity) {
        return left.value;
    }
    const float dx = right.time - left.time;
    float u = 0.0f, m1 = 0.0f, m2 = 0.0f;
    if (dx != 0.0f) {
        u = (w - left.time) / dx;
        m1 = dx * left.outSlope;
        m2 = dx * right.inSlope;
    }
    return Hermite(u, left.value, m1, m2, right.value);
}

template <>
float AnimationCurveTpl<float>::Evaluate(float t) {
    const int count = GetKeyCount();
    if (count == 1) {
        return m_Curve[0].value;
    }
    if (m_Cache.time <= t && t < m_Cache.timeEnd) {
        return EvaluateCache(m_Cache, t);
    }
    if (count == 0) {
        return 0.0f;
    }
    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    int lhs, rhs;
    if (end <= t) {
        if (m_PostInfinity == kInfinityRepeat) {
            const float length = end - begin;
            const float w = std::clamp(begin + ((t - begin) - length * std::floor((t - begin) / length)), begin, end);
            FindIndexForSampling(m_Cache, w, lhs, rhs);
            CalculateCacheData(m_Cache, lhs, rhs, t - w);
            return EvaluateCache(m_Cache, t);
        }
        if (m_PostInfinity == kInfinityClamp) {
            SetConstantCache(m_Cache, count - 1, end, kInfinity, m_Curve[m_Curve.size() - 1].value);
            return EvaluateCache(m_Cache, t);
        }
    } else if (begin <= t) {
        FindIndexForSampling(m_Cache, t, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
        return EvaluateCache(m_Cache, t);
    } else {
        if (m_PreInfinity == kInfinityRepeat) {
            const float length = end - begin;
            const float w = begin + ((t - begin) - length * std::floor((t - begin) / length));
            FindIndexForSampling(m_Cache, w, lhs, rhs);
            CalculateCacheData(m_Cache, lhs, rhs, t - w);
            return EvaluateCache(m_Cache, t);
        }
        if (m_PreInfinity == kInfinityClamp) {
            SetConstantCache(m_Cache, 0, t - 1000.0f, begin, m_Curve[0].value);
            return EvaluateCache(m_Cache, t);
        }
    }
    return EvaluateWithoutCache(t);
}

template <typename T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) {
    const int count = GetKeyCount();
    if (count == 0) {
        return Zero<T>();
    }
    if (count == 1) {
        return m_Curve[0].value;
    }
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd) {
        return EvaluateCache(m_ClampCache, t);
    }
    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    if (t > end) {
        SetConstantCache(m_ClampCache, count - 1, end, kInfinity, m_Curve[m_Curve.size() - 1].value);
    } else if (t < begin) {
        SetConstantCache(m_ClampCache, 0, t - 1000.0f, begin, m_Curve[0].value);
    } else {
        int lhs, rhs;
        FindIndexForSampling(m_ClampCache, t, lhs, rhs);
        CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    }
    return EvaluateCache(m_ClampCache, t);
}

template <typename T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const {
    if (m_Curve.empty()) {
        return {kInfinity, -kInfinity};
    }
    return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

template <typename T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key) {
    InvalidateCaches();
    Keyframe* keys = m_Curve.data();
    const size_t count = m_Curve.size();
    const Keyframe* found =
        std::lower_bound(keys, keys + count, key.time, [](const Keyframe& k, float value) { return k.time < value; });
    const size_t index = size_t(found - keys);
    if (index < count && keys[index].time == key.time) {
        return -1;
    }
    m_Curve.push_back(key);
    std::rotate(m_Curve.begin() + index, m_Curve.end() - 1, m_Curve.end());
    return int(index);
}

template <typename T>
void AnimationCurveTpl<T>::RemoveInvalidKeys() {
    Keyframe* end = std::remove_if(m_Curve.begin(), m_Curve.end(), [](const Keyframe& key) {
        return !std::isfinite(key.time) || !IsFinite(key.value);
    });
    m_Curve.resize_uninitialized(size_t(end - m_Curve.begin()));
}

template <typename T>
void AnimationCurveTpl<T>::SetPreInfinity(int32_t wrapMode) {
    m_PreInfinity = WrapModeToCurveInfinity(wrapMode);
    InvalidateCaches();
}

template <typename T>
void AnimationCurveTpl<T>::SetPostInfinity(int32_t wrapMode) {
    m_PostInfinity = WrapModeToCurveInfinity(wrapMode);
    InvalidateCaches();
}

template <typename T>
void AnimationCurveTpl<T>::SmoothTangents(int index, float bias) {
    const int count = GetKeyCount();
    if (count < 2 || index < 0 || index >= count) {
        return;
    }
    const int prev = index == 0 ? count - 2 : index - 1;
    const int next = index == count - 1 ? 1 : index + 1;
    const Keyframe& p = m_Curve[size_t(prev)];
    const Keyframe& n = m_Curve[size_t(next)];
    Keyframe& key = m_Curve[size_t(index)];
    const float dtPrev = key.time - p.time;
    const float dtNext = n.time - key.time;
    T slope = Zero<T>();
    for (int i = 0; i < ComponentCount(slope); ++i) {
        const float v = Component(key.value, i);
        const float slopePrev = std::fabs(dtPrev) > 0.00001f ? (v - Component(p.value, i)) / dtPrev : 0.0f;
        const float slopeNext = std::fabs(dtNext) > 0.00001f ? (Component(n.value, i) - v) / dtNext : 0.0f;
        Component(slope, i) = (bias + 1.0f) * 0.5f * slopePrev + (1.0f - bias) * 0.5f * slopeNext;
    }
    key.inSlope = slope;
    key.outSlope = slope;
    InvalidateCaches();
}

template <typename T>
void AnimationCurveTpl<T>::AddLoopKey(float time) {
    if (m_Curve.empty()) {
        return;
    }
    const Keyframe first = m_Curve[0];
    AddKey(Keyframe(time, first.value, first.outSlope, first.outSlope));
    SmoothTangents(0, 0.0f);
    SmoothTangents(GetKeyCount() - 1, 0.0f);
}

template <>
void AnimationCurveTpl<Quaternionf>::EnsureQuaternionContinuityAtEnd() {
    const int count = GetKeyCount();
    if (count < 2) {
        return;
    }
    Keyframe& last = m_Curve[size_t(count - 1)];
    if (Dot(last.value, m_Curve[size_t(count - 2)].value) < 0.0f) {
        last.value = -last.value;
    }
    SmoothTangents(count - 1, 0.0f);
}

template <typename T>
int AnimationCurveTpl<T>::FindClosestKey(float t) const {
    const int count = GetKeyCount();
    const Keyframe* keys = m_Curve.data();
    const int p = int(
        std::lower_bound(keys, keys + count, t, [](const Keyframe& k, float value) { return k.time < value; }) - keys);
    if (p == count) {
        return count - 1;
    }
    const int before = std::max(p - 1, 0);
    return std::fabs(keys[p].time - t) < std::fabs(keys[before].time - t) ? p : before;
}

template <typename T>
int AnimationCurveTpl<T>::FindSegment(float t) const {
    const int count = GetKeyCount();
    if (count == 0 || t <= m_Curve[0].time || t >= m_Curve[m_Curve.size() - 1].time) {
        return -1;
    }
    const Keyframe* keys = m_Curve.data();
    const int p = int(
        std::lower_bound(keys, keys + count, t, [](const Keyframe& k, float value) { return k.time < value; }) - keys);
    return std::clamp(p - 1, 0, count - 2);
}

template <typename T>
bool AnimationCurveTpl<T>::CopyRange(AnimationCurveTpl& destination, float start, float end) const {
    if (m_Curve.empty()) {
        return false;
    }
    const float first = m_Curve[0].time;
    const float last = m_Curve[m_Curve.size() - 1].time;
    const float s = std::clamp(start, first, last);
    const float e = std::clamp(end, first, last);
    int i0 = FindClosestKey(s);
    int i1 = FindClosestKey(e);
    if (std::fabs(s - e) <= 0.001f) {
        return false;
    }
    // The key at t: a split of its segment, or (only with keys sharing a time) the closest key itself.
    auto keyAt = [this](float t, int closest) {
        const int segment = FindSegment(t);
        if (segment < 0) {
            Keyframe key = m_Curve[size_t(closest)];
            key.time = t;
            return key;
        }
        return SplitKeyframe(m_Curve[size_t(segment)], m_Curve[size_t(segment + 1)], t);
    };

    KeyframeContainer keys(kMemDynamicArray);
    keys.reserve(size_t(std::max(i1 - i0 + 3, 3)));
    if (std::fabs(s - m_Curve[size_t(i0)].time) <= 0.001f) {
        keys.push_back(m_Curve[size_t(i0)]);
        i0 += 1;
    } else {
        keys.push_back(keyAt(s, i0));
        if (s > m_Curve[size_t(i0)].time) {
            i0 += 1;
        }
    }
    Keyframe lastKey;
    if (std::fabs(e - m_Curve[size_t(i1)].time) <= 0.001f) {
        lastKey = m_Curve[size_t(i1)];
    } else {
        lastKey = keyAt(e, i1);
        if (e > m_Curve[size_t(i1)].time) {
            i1 += 1;
        }
    }
    for (int i = i0; i < i1; ++i) {
        keys.push_back(m_Curve[size_t(i)]);
    }
    keys.push_back(lastKey);
    for (Keyframe& key : keys) {
        key.time -= start;
    }
    destination.m_Curve = static_cast<KeyframeContainer&&>(keys);
    destination.RemoveInvalidKeys();
    destination.InvalidateCaches();
    return !destination.m_Curve.empty();
}

template <typename T>
KeyframeTpl<T> SplitKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t) {
    const float dx = rhs.time - lhs.time;
    const float u = (t - lhs.time) / dx;
    if (u < -0.00001f) {
        return KeyframeTpl<T>(t, lhs.value);
    }
    if (u > 1.00001f) {
        return KeyframeTpl<T>(t, rhs.value);
    }
    const bool wholeStepped =
        kStepsAsAWhole<T> && (AnyComponentIsInfinity(lhs.outSlope) || AnyComponentIsInfinity(rhs.inSlope));
    KeyframeTpl<T> key(t, lhs.value);
    for (int i = 0; i < ComponentCount(key.value); ++i) {
        const float p0 = Component(lhs.value, i);
        const float p1 = Component(rhs.value, i);
        const float outSlope = Component(lhs.outSlope, i);
        const float inSlope = Component(rhs.inSlope, i);
        const bool stepped = outSlope == kInfinity || inSlope == kInfinity;
        const float m1 = dx * outSlope;
        const float m2 = dx * inSlope;
        float slope;
        if (stepped) {
            slope = kInfinity;
        } else {
            const float u2 = u * u;
            const float derivative = (6.0f * u2 - 6.0f * u) * p0 + (3.0f * u2 - 4.0f * u + 1.0f) * m1 +
                                     (3.0f * u2 - 2.0f * u) * m2 + (6.0f * u - 6.0f * u2) * p1;
            slope = dx > 1.7453293e-7f ? derivative / dx : 5729578.0f;
        }
        Component(key.inSlope, i) = slope;
        Component(key.outSlope, i) = slope;
        if (!wholeStepped) {
            Component(key.value, i) = stepped ? p0 : Hermite(u, p0, m1, m2, p1);
        }
    }
    return key;
}

template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template struct AnimationCurveCache<float>;
template struct AnimationCurveCache<Vector3f>;
template struct AnimationCurveCache<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
template KeyframeTpl<float> SplitKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template KeyframeTpl<Vector3f> SplitKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template KeyframeTpl<Quaternionf> SplitKeyframe(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&,
                                                float);
