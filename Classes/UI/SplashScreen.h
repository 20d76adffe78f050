#pragma once

#include "Classes/DirevViewController.h"
#include "Platform/Shell/ShellImage.h"
#include "Platform/Shell/ShellViewController.h"

#include <cstdint>
#include <memory>

// The launch picture shown again between launch and the game view, chosen from the device's idiom,
// size, scale, system version and orientation, turned with the interface while the engine starts.
// Main thread only.

// Set by SplashScreenController::Create.
extern bool allowsPortrait, allowsPortraitUpsideDown, allowsLandscapeRight, allowsLandscapeLeft;
extern bool splashIsOrientable, usesLaunchStoryboard, splashForcedLandscape;

class SplashScreen : public ShellImageView {
public:
    explicit SplashScreen(ShellRect frame);
    ~SplashScreen() override;
    // The one splash view, or null.
    static SplashScreen* Instance();

    // Chooses and shows the picture for the orientation.
    void UpdateOrientation(int32_t orientation);
    void LayoutSubviews() override;
    void FreeSubviews();
    // The picture's view, or null.
    ShellImageView* ImageView() const { return m_ImageView.get(); }
    // The resource name the last picture choice looked for ("" when the image set had one).
    const std::string& LastResourceName() const { return m_LastResourceName; }

    ShellTransform transform;
    float contentScaleFactor = 1;
    // The bounds' size, kept around the frame's centre.
    void SetBoundsSize(float width, float height);

private:
    std::unique_ptr<ShellImageView> m_ImageView;
    std::unique_ptr<ShellView> m_XibView; // no nib resources exist: always none
    std::string m_LastResourceName;
};

class SplashScreenController : public DirevViewControllerBase {
public:
    SplashScreenController();
    ~SplashScreenController() override;
    static SplashScreenController* Instance();

    void Create(ShellWindow* window);
    bool ShouldAutorotate() const override { return true; }
    int32_t SupportedInterfaceOrientations() const override;
    void ViewWillTransitionToSize(float width, float height, ShellTransitionCoordinator* coordinator) override;
    void WillRotateToInterfaceOrientation(int32_t orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int32_t from) override;

private:
    bool m_TransitionHooks; // the rotation hooks this controller got at its init
};

// Turns the view for the controller into orientation o and resizes its bounds to fill the screen.
void ApplySplashOrientationTransform(SplashScreen& view, const ShellViewController& controller, int32_t orientation);

void DirevCreateSplashScreen(ShellWindow* window);
void DirevRemoveSplashScreen();
// Reads the launch storyboard's name again on next use (tests).
void ResetSplashScreenCaches();
