#pragma once

#include "Runtime/Graphics/Texture/Texture.h"

#include <cstdint>
#include <vector>

// Stands for the native colour texture of the intermediate surface a lower-resolution game renders
// into; it holds no pixels. The platform shell sets its size, texel size and native texture.
class LowerResBlitTexture : public Texture {
public:
    // Not in the class list: made by the screen manager only, and a texture to whoever asks.
    static constexpr int32_t kClassID = kTextureClassID;
    static constexpr const char* kClassName = "LowerResBlitTexture";

    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}
    // Only drops the device's native-texture mapping of the ID, which stays reserved.
    void CleanupBeforeDestroy() override;
    int32_t GetClassID() const override { return kClassID; }

    int32_t GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    void ApplySettings() override {}
    void UnloadFromDevice(bool) override {}
    void UploadToDevice() override {}
    bool ExtractImage(ImageView&, int32_t, bool, int32_t) const override { return false; }
    virtual int32_t GetReserved() const { return 0; }

    void SetSize(int32_t width, int32_t height) {
        m_Width = width;
        m_Height = height;
    }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

struct ScreenResolution {
    int32_t width = 0, height = 0, refreshRate = 0;
};

// The screen: size and refresh rate, the resolution asked for, full-screen state, orientation and the
// orientations the device may rotate to. The platform shell's subclass overrides what touches the
// device. Main thread only.
class ScreenManager {
public:
    enum : int32_t { kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeLeft = 3, kLandscapeRight = 4 };
    // Auto-rotation mask bits.
    enum : int32_t {
        kRotatePortrait = 1,
        kRotatePortraitUpsideDown = 2,
        kRotateLandscapeLeft = 4,
        kRotateLandscapeRight = 8
    };

    ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;
    virtual ~ScreenManager() = default;

    virtual void SetRequestedResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate);
    // Applies what was requested (unset values from the current state) and clears the requests; false
    // when nothing was requested.
    virtual bool ApplyRequestedResolution();
    virtual int32_t SetResolutionImmediate(int32_t, int32_t, bool, int32_t) { return 0; }
    virtual void SetCurrentDisplay(int32_t) {}
    virtual std::vector<ScreenResolution> GetResolutions() const { return {}; }
    virtual ScreenResolution GetDefaultResolution() const { return GetCurrentResolution(); }
    virtual ScreenResolution GetCurrentResolution() const { return {GetWidth(), GetHeight(), 0}; }
    virtual bool QueryPlatformFlagA() const { return true; }
    virtual void ApplyPlatformFlagA(bool) {}
    virtual int32_t QueryPlatformModeA() const { return 0; }
    virtual void ApplyPlatformFlagB(bool) {}
    virtual bool QueryPlatformFlagB() const { return true; }
    virtual void ApplyPlatformFlagC(bool) {}
    virtual int32_t GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int32_t) {}
    virtual bool QueryPlatformFlagC() const { return true; }
    virtual void ApplyPlatformFlagD(bool) {}
    virtual bool IsPointerInsideScreen() const { return m_PointerInsideScreen; }
    virtual void SetPointerInsideScreen(bool inside);
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Fills the unset requests with the current values.
    virtual void RequestCurrentResolution();
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_Fullscreen; }
    virtual int32_t QueryPlatformValueA() const { return 0; }
    virtual int32_t QueryPlatformValueB() const { return 0; }
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // Sets or clears a mask bit, then asks the shell to re-evaluate the interface orientation.
    virtual void SetAutorotationEnabled(int32_t orientationBit, bool enabled);
    virtual void PlatformHookB() {}

    void SetRequestedFullscreen(int32_t value) { m_RequestedFullscreen = value; }
    void SetRequestedFlagB(bool value);
    LowerResBlitTexture* GetLowerResBlitTexture();
    bool HasLowerResBlitTexture() const { return m_LowerResBlitTexture != nullptr; }
    void InitAutorotationFromPlayerSettings();
    // The player settings' default orientation: 0 portrait, 1 upside down, 2 landscape right, 3 left.
    void InitOrientationFromPlayerSettings(int32_t defaultOrientation);

    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    int32_t GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int32_t GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    bool GetRequestedFlagB() const { return m_RequestedFlagB; }
    int32_t GetAutorotationMask() const { return m_AutorotationMask; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }

protected:
    // The resolution step 2 of applying a request computes.
    ScreenResolution ResolveRequest(bool& fullscreen) const;

    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullscreen = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_RequestedFlagB = true;
    bool m_PointerInsideScreen = false;
    bool m_Fullscreen = false;
    int32_t m_AutorotationMask = 0;
    int32_t m_ScreenOrientation = kPortrait;
    int32_t m_RequestedOrientation = 0;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
};

// The screen without a platform shell: 1280 x 720 at 60 Hz, as the player answers before a shell exists.
class HeadlessScreenManager : public ScreenManager {
public:
    int32_t GetWidth() const override { return 1280; }
    int32_t GetHeight() const override { return 720; }
    ScreenResolution GetCurrentResolution() const override { return {1280, 720, 60}; }
};

// The platform's screen manager comes from this factory (the platform shell installs its own); until
// then the headless one.
using ScreenManagerFactory = ScreenManager* (*)();
void SetScreenManagerFactory(ScreenManagerFactory factory);
void CreateScreenManager();
void DestroyScreenManager();
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerOrNull();

// What the shell does for the screen manager; null: nothing.
struct ScreenShellHooks {
    // Asks the interface to re-evaluate its orientation against the auto-rotation mask.
    void (*attemptRotationToDeviceOrientation)();
};
void SetScreenShellHooks(const ScreenShellHooks& hooks);
