#pragma once

#include "Classes/AppDelegateListener.h"

#include <memory>
#include <vector>

struct DirevDisplaySurfaceBase;
struct RenderingSurfaceParams;

// What the shell calls on a native rendering plug-in's delegate (the application controller's
// renderDelegate). MainDisplayInited is always called; the others only when RespondsTo answers for their
// names ("onBeforeMainDisplaySurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate", "onFrameResolved",
// and the listener's "didBecomeActive:" and so on).
//
// The base remembers the main display's surface and registers itself as life-cycle listener for the
// listener methods it answers to. Main thread only.
class RenderPluginDelegate : public LifeCycleListener {
public:
    virtual void MainDisplayInited(DirevDisplaySurfaceBase* surface);
    // The parameters about to be applied to the main display; the delegate may change them.
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    // A display's frame is resolved and about to be copied to the display and presented.
    virtual void OnFrameResolved() {}

    // The main display's surface once told (null before).
    DirevDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

// Forwards every call, with the same argument, to each delegate of its array that answers to it, in
// array order.
class RenderPluginArrayDelegate : public RenderPluginDelegate {
public:
    bool RespondsTo(const char* selector) const override;
    void MainDisplayInited(DirevDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void DidBecomeActive(const void* notification) override;
    void WillResignActive(const void* notification) override;
    void DidEnterBackground(const void* notification) override;
    void WillEnterForeground(const void* notification) override;
    void WillTerminate(const void* notification) override;

    const std::vector<std::shared_ptr<RenderPluginDelegate>>& delegateArray() const { return m_Delegates; }
    void setDelegateArray(std::vector<std::shared_ptr<RenderPluginDelegate>> delegates) {
        m_Delegates = std::move(delegates);
    }

private:
    template <class Call>
    void Forward(const char* selector, Call call);
    std::vector<std::shared_ptr<RenderPluginDelegate>> m_Delegates;
};
