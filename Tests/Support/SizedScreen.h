#pragma once

#include "Runtime/Graphics/Texture/ScreenManager.h"

#include <cstdint>

namespace TestSupport {

// A screen whose size the test sets.
class SizedScreen : public ScreenManager {
public:
    static inline int32_t width = 1000;
    static inline int32_t height = 500;
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
};

// Makes the screen manager afresh as a sized screen of the given size.
inline void InstallSizedScreen(int32_t width, int32_t height) {
    SizedScreen::width = width;
    SizedScreen::height = height;
    SetScreenManagerFactory([]() -> ScreenManager* { return new SizedScreen(); });
    DestroyScreenManager();
    CreateScreenManager();
}

inline void RemoveSizedScreen() {
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);
}

} // namespace TestSupport
