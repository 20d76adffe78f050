#pragma once

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/AVFoundation/MediaPlayer.h"
#include "Platform/Shell/ShellViewController.h"

#include <cstdint>
#include <string>

// AVKit's player view controller, loaded at run time from its bundle. The bundle is present unless a
// test removes it. Presenting and dismissing are immediate; the user's dismissal (the player's own
// Done button) is a test's Deliver call. Main thread.

extern const char kAVKitBundlePath[];
// Loads the bundle at that path: false when it is not there.
bool NSBundleLoad(const char* path);
void NSBundleUnload(const char* path);
bool IsAVKitBundleLoaded();
// Whether the loaded bundles hold a class of that name ("AVPlayerViewController").
bool NSClassFromStringExists(const char* name);
void AVKitSetBundlePresentForTests(bool present);

extern const char AVLayerVideoGravityResize[];
extern const char AVLayerVideoGravityResizeAspect[];
extern const char AVLayerVideoGravityResizeAspectFill[];

class UIViewControllerTransitioningDelegate {
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    // The animation of the dismissal; null is the default one.
    virtual void* animationControllerForDismissedController(ShellViewController* dismissed) = 0;
};

class AVPlayerViewController : public ShellViewController {
public:
    AVPlayerViewController();
    ~AVPlayerViewController() override;
    MediaView* view() { return &m_View; }
    bool showsPlaybackControls = true;
    std::string videoGravity = AVLayerVideoGravityResizeAspect;
    AVPlayerRef player;
    UIViewControllerTransitioningDelegate* transitioningDelegate = nullptr; // not owned
    bool isBeingPresented() const { return m_BeingPresented; }
    bool isBeingDismissed() const { return m_BeingDismissed; }
    ShellViewController* PresentingViewController() const { return m_Presenting; }

    // The class's own answer unless replaced (method replacement): every orientation but upside down.
    using OrientationsImpl = int32_t (*)(const AVPlayerViewController* self);
    static void ReplaceSupportedInterfaceOrientations(OrientationsImpl impl);
    int32_t SupportedInterfaceOrientations() const override;

    // Presents the controller from `presenter` (without animation).
    void PresentFrom(ShellViewController* presenter);
    void Dismiss();
    // Tests: the user's dismissal: the transitioning delegate is asked for the animation while the
    // controller is being dismissed, then it is dismissed.
    void DeliverUserDismissal();
    // Tests: the controller's presentation has begun but not ended.
    void SetBeingPresentedForTests(bool being) { m_BeingPresented = being; }

private:
    MediaView m_View;
    ShellViewController* m_Presenting = nullptr;
    bool m_BeingPresented = false, m_BeingDismissed = false;
};

// A tap recogniser's state as the platform hands it over (3: ended).
constexpr int32_t UIGestureRecognizerStateEnded = 3;
