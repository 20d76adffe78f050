#include "Classes/RenderPluginDelegate.h"

#include <cstring>

void RenderPluginDelegate::MainDisplayInited(DirevDisplaySurfaceBase* surface) {
    mainDisplaySurface = surface;
    RemoveFromNotificationCenter(); // a second notice must not register twice
    DirevRegisterLifeCycleListener(this);
}

bool RenderPluginArrayDelegate::RespondsTo(const char* selector) const {
    static const char* const kForwarded[] = {
        "mainDisplayInited:",
        "onBeforeMainDisplaySurfaceRecreate:",
        "onAfterMainDisplaySurfaceRecreate",
        "onFrameResolved",
        "didBecomeActive:",
        "willResignActive:",
        "didEnterBackground:",
        "willEnterForeground:",
        "willTerminate:",
    };
    for (const char* name : kForwarded) {
        if (std::strcmp(name, selector) == 0) {
            return true;
        }
    }
    return false;
}

template <class Call>
void RenderPluginArrayDelegate::Forward(const char* selector, Call call) {
    // A copy: an element may change the array while it is told.
    const std::vector<std::shared_ptr<RenderPluginDelegate>> delegates = m_Delegates;
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : delegates) {
        if (delegate != nullptr && delegate->RespondsTo(selector)) {
            call(*delegate);
        }
    }
}

void RenderPluginArrayDelegate::MainDisplayInited(DirevDisplaySurfaceBase* surface) {
    RenderPluginDelegate::MainDisplayInited(surface);
    Forward("mainDisplayInited:", [surface](RenderPluginDelegate& d) { d.MainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) {
    Forward("onBeforeMainDisplaySurfaceRecreate:",
            [params](RenderPluginDelegate& d) { d.OnBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate() {
    Forward("onAfterMainDisplaySurfaceRecreate",
            [](RenderPluginDelegate& d) { d.OnAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::OnFrameResolved() {
    Forward("onFrameResolved", [](RenderPluginDelegate& d) { d.OnFrameResolved(); });
}

void RenderPluginArrayDelegate::DidBecomeActive(const void* n) {
    Forward("didBecomeActive:", [n](RenderPluginDelegate& d) { d.DidBecomeActive(n); });
}

void RenderPluginArrayDelegate::WillResignActive(const void* n) {
    Forward("willResignActive:", [n](RenderPluginDelegate& d) { d.WillResignActive(n); });
}

void RenderPluginArrayDelegate::DidEnterBackground(const void* n) {
    Forward("didEnterBackground:", [n](RenderPluginDelegate& d) { d.DidEnterBackground(n); });
}

void RenderPluginArrayDelegate::WillEnterForeground(const void* n) {
    Forward("willEnterForeground:", [n](RenderPluginDelegate& d) { d.WillEnterForeground(n); });
}

void RenderPluginArrayDelegate::WillTerminate(const void* n) {
    Forward("willTerminate:", [n](RenderPluginDelegate& d) { d.WillTerminate(n); });
}
