#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <utility>

Gradient::Gradient() {
    for (int i = 0; i < kMaxKeys; ++i) {
        const bool used = i < 2;
        m_Keys[i] = used ? ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF) : ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = i == 1 ? 65535 : 0;
        m_AlphaTimes[i] = i == 1 ? 65535 : 0;
    }
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::FixColorKeys() {
    if (m_NumColorKeys >= 2) {
        return;
    }
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::FixAlphaKeys() {
    if (m_NumAlphaKeys >= 2) {
        return;
    }
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

namespace {

struct Segment {
    int key;
    uint32_t fraction; // 0..256 in 8.8 fixed point
};

// The key segment of time and its position within it, time clamped to the keys' range.
Segment FindSegment(const uint16_t* times, int count, uint32_t time) {
    const uint32_t c = std::clamp<uint32_t>(time, times[0], times[count - 1]);
    int k = 0;
    while (k < count - 2 && c > times[k + 1]) {
        ++k;
    }
    uint32_t delta = uint32_t(times[k + 1]) - uint32_t(times[k]);
    if (delta == 0) {
        delta = 1;
    }
    return {k, (((c - times[k]) << 16) / delta) >> 8};
}

} // namespace

void Gradient::BuildSampleTable(GradientSampleTable& table) const {
    // Counts come from data; more than eight keys cannot be stored.
    const int colorKeys = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaKeys = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    uint32_t* times = table.times;
    int n = 0;
    for (int i = 0; i < colorKeys; ++i) {
        times[n++] = m_ColorTimes[i];
    }
    for (int i = 0; i < alphaKeys; ++i) {
        times[n++] = m_AlphaTimes[i];
    }
    if (n > 1) {
        for (int i = 0; i < n - 1; ++i) {
            for (int j = i + 1; j < n;) {
                if (times[j] == times[i]) {
                    std::swap(times[j], times[n - 1]);
                    --n;
                } else {
                    ++j;
                }
            }
        }
        // Gnome sort: at most sixteen entries.
        for (int i = 0; i < n;) {
            if (i == 0 || times[i - 1] <= times[i]) {
                ++i;
            } else {
                std::swap(times[i - 1], times[i]);
                --i;
            }
        }
    }

    for (int i = 0; i < n; ++i) {
        const float u = std::clamp(float(times[i]) / 65535.0f, 0.0f, 1.0f);
        const uint32_t time = u > 1.0f ? 65535u : uint32_t(u * 65535.0f + 0.5f);
        uint32_t r = 0xFF, g = 0xFF00, b = 0xFF0000, a = 0xFF;
        if (colorKeys >= 2) {
            const Segment s = FindSegment(m_ColorTimes, colorKeys, time);
            const uint32_t k0 = m_Keys[s.key].ToWord();
            const uint32_t k1 = m_Keys[s.key + 1].ToWord();
            // Red and blue, then green and alpha, each pair interpolated in one 32-bit product.
            const uint32_t rb = ((k1 & 0x00FF00FF) - (k0 & 0x00FF00FF)) * s.fraction;
            r = (k0 + (rb >> 8)) & 0xFF;
            b = ((k0 & 0x00FF00FF) + (rb >> 8)) & 0x00FF0000;
            const uint32_t ga = (((k1 >> 8) & 0x00FF00FF) - ((k0 & 0xFF00FF00) >> 8)) * s.fraction + (k0 & 0xFF00FF00);
            g = ga & 0x0000FF00;
            a = ga >> 24;
        }
        if (alphaKeys >= 2) {
            const Segment s = FindSegment(m_AlphaTimes, alphaKeys, time);
            const uint32_t a0 = m_Keys[s.key].a;
            const uint32_t a1 = m_Keys[s.key + 1].a;
            a = (a0 + (((a1 - a0) * s.fraction) >> 8)) & 0xFF;
        }
        table.colors[i] = r | g | b | a << 24;
    }
    table.count = uint32_t(n);
    if (n > 1) {
        for (int k = 1; k < n; ++k) {
            uint32_t delta = times[k] - times[k - 1];
            if (delta == 0) {
                delta = 1;
            }
            table.inverseDeltas[k] = 0x1000000 / delta + 1;
        }
    }
}
