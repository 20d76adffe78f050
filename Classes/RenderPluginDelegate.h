#pragma once

struct DirevDisplaySurfaceBase;
struct RenderingSurfaceParams;

// The application life cycle as a listener sees it: every member optional, each given the notification.
class LifeCycleListener {
public:
    virtual ~LifeCycleListener() = default;
    virtual void DidFinishLaunching(const void* /*notification*/) {}
    virtual void DidBecomeActive(const void* /*notification*/) {}
    virtual void WillResignActive(const void* /*notification*/) {}
    virtual void DidEnterBackground(const void* /*notification*/) {}
    virtual void WillEnterForeground(const void* /*notification*/) {}
    virtual void WillTerminate(const void* /*notification*/) {}
};

// What the shell calls on a native rendering plug-in's delegate (the application controller's
// renderDelegate). MainDisplayInited is required; the others are called only when RespondsTo answers
// for their names ("onBeforeMainDisplaySurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate",
// "onFrameResolved", and the listener's "didBecomeActive:" and so on).
class RenderPluginDelegate : public LifeCycleListener {
public:
    virtual void MainDisplayInited(DirevDisplaySurfaceBase* surface) = 0;
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    // A display's frame is resolved and about to be copied to the display and presented.
    virtual void OnFrameResolved() {}
    virtual bool RespondsTo(const char* /*selector*/) const { return false; }
};
