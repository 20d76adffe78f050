#include "Classes/PendingPlatformEvents.h"

#include "Classes/DirevAppController.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingInvocation.h"

namespace {

// In the order of delivery.
enum PendingEvent {
    kDisplaysUpdated,
    kBannerClicked,
    kBannerLoaded,
    kBannerFailed,
    kInterstitialLoaded,
    kInterstitialViewed,
    kPauseTrue,
    kPauseFalse,
    kPendingEventCount
};

bool g_Pending[kPendingEventCount] = {};

const CommonScriptingEntry kScriptMethods[] = {
    kCommonDisplay_FireDisplaysUpdated,
    kCommonADBannerView_FireBannerWasClicked,
    kCommonADBannerView_FireBannerWasLoaded,
    kCommonADBannerView_FireBannerFailedToLoad,
    kCommonADInterstitialAd_FireInterstitialWasLoaded,
    kCommonADInterstitialAd_FireInterstitialWasViewed,
};

// The invocation logs a script exception itself; delivery goes on either way.
void InvokeStatic(CommonScriptingEntry entry) {
    CommonScriptingClasses* classes = GetCommonScriptingClassesIfCreated();
    ScriptMethod* method = classes != nullptr ? classes->Method(entry) : nullptr;
    if (method != nullptr) {
        ScriptingInvocationNoArgs invocation(method);
        invocation.Invoke();
    }
}

void SendPause(bool paused) {
    MessageData data;
    data.type = MessageIdentifier::kBoolParameter;
    data.data = paused ? 1 : 0;
    BroadcastMessageToActiveGameObjects(kOnApplicationPause, data);
}

} // namespace

void DirevDeliverPendingPlatformEvents() {
    for (int event = 0; event < kPendingEventCount; ++event) {
        if (!g_Pending[event]) {
            continue;
        }
        g_Pending[event] = false;
        if (event == kPauseTrue || event == kPauseFalse) {
            SendPause(event == kPauseTrue);
        } else {
            InvokeStatic(kScriptMethods[event]);
        }
    }
}

void DirevRaiseDisplaysUpdated() {
    g_Pending[kDisplaysUpdated] = true;
}
void DirevRaiseBannerClicked(const void*) {
    g_Pending[kBannerClicked] = true;
}
void DirevRaiseBannerLoaded(const void*) {
    g_Pending[kBannerLoaded] = true;
}
void DirevRaiseBannerFailed(const void*, const void*) {
    g_Pending[kBannerFailed] = true;
}
void DirevRaiseInterstitialLoaded(const void*) {
    g_Pending[kInterstitialLoaded] = true;
}
void DirevRaiseInterstitialViewed(const void*) {
    g_Pending[kInterstitialViewed] = true;
}
void RaisePendingPauseMessage(bool paused) {
    g_Pending[paused ? kPauseTrue : kPauseFalse] = true;
}
void ClearPendingPlatformEvents() {
    for (bool& pending : g_Pending) {
        pending = false;
    }
}

bool IsPlatformScriptEventPending(PlatformScriptEvent event) {
    return g_Pending[kBannerClicked + static_cast<int>(event)];
}

SystemFontRecord DirevGetSystemFontInfo(const char* family, bool bold, bool italic) {
    return FindSystemFont(family, bold, italic);
}

const char* const* DirevPlatformFallbackFonts() {
    static const char* const kFonts[] = {"Hiragino Kaku Gothic ProN",
                                         "Heiti TC",
                                         "Heiti SC",
                                         "AppleSDGothic Neo",
                                         "Apple SD Gothic Neo",
                                         ".Sukhumvit Set UI",
                                         "AppleGothic",
                                         "Noto Sans Yi",
                                         "Helvetica",
                                         "Helvetica Neue",
                                         "Arial Hebrew",
                                         "Kohinoor Devanagari",
                                         "Kohinoor Bangla",
                                         "Kohinoor Telugu",
                                         "Lao Sangam MN",
                                         ".LastResort",
                                         nullptr};
    return kFonts;
}

bool DirevIsGLExtensionSupported(const char* name) {
    if (HasCommandLineOption("no-extensions")) {
        return false;
    }
    GLApiGLES* api = GetCurrentGLApi();
    return api != nullptr && api->QueryExtension(name);
}

void DirevBindGLFramebuffer(int32_t target, uint32_t name) {
    if (GLApiGLES* api = GetCurrentGLApi()) {
        api->BindFramebuffer(target, name);
    }
}

int32_t DirevGfxDeviceRenderingAPI() {
    return DirevSelectedRenderingAPI();
}

bool DirevDisplayUsesMainRenderLoop(int32_t display) {
    return display == 0;
}

int32_t RododOzavudInitFlag() {
    return 1;
}
