#include "Classes/UI/SplashScreen.h"

#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Platform/Shell/InfoDictionary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

bool allowsPortrait = false, allowsPortraitUpsideDown = false, allowsLandscapeRight = false,
     allowsLandscapeLeft = false;
bool splashIsOrientable = false, usesLaunchStoryboard = false, splashForcedLandscape = false;

namespace {

std::unique_ptr<SplashScreen> g_Splash;
std::unique_ptr<SplashScreenController> g_Controller;

bool IsTablet() {
    return GetUserInterfaceIdiom() == 1;
}

int32_t Clamp4(int32_t orientation) {
    return orientation >= 5 ? 1 : orientation;
}

// The launch storyboard's name, read once.
bool g_StoryboardNameRead = false;
std::string g_StoryboardName;
const std::string& LaunchStoryboardName() {
    if (!g_StoryboardNameRead) {
        g_StoryboardName = InfoString("UILaunchStoryboardName");
        g_StoryboardNameRead = true;
    }
    return g_StoryboardName;
}

ShellTransform Concat(const ShellTransform& first, const ShellTransform& then) {
    ShellTransform t;
    t.a = first.a * then.a + first.b * then.c;
    t.b = first.a * then.b + first.b * then.d;
    t.c = first.c * then.a + first.d * then.c;
    t.d = first.c * then.b + first.d * then.d;
    t.tx = first.tx * then.a + first.ty * then.c + then.tx;
    t.ty = first.tx * then.b + first.ty * then.d + then.ty;
    return t;
}

ShellTransform Invert(const ShellTransform& t) {
    const double determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0) {
        return t;
    }
    ShellTransform inverse;
    inverse.a = t.d / determinant;
    inverse.b = -t.b / determinant;
    inverse.c = -t.c / determinant;
    inverse.d = t.a / determinant;
    inverse.tx = -(t.tx * inverse.a + t.ty * inverse.c);
    inverse.ty = -(t.tx * inverse.b + t.ty * inverse.d);
    return inverse;
}

ShellTransform R(int32_t orientation) {
    return ShellRotationTransform(ShellOrientationAngle(orientation));
}

// The scale part of a picture name for the scale s.
const char* ScalePart(float s) {
    return s <= 1 ? "" : s <= 2 ? "@2x" : "@3x";
}

// The orientation that a non-orientable splash shows.
int32_t FixedSplashOrientation() {
    return splashForcedLandscape ? 3 : 1;
}

} // namespace

// ---- SplashScreen

SplashScreen::SplashScreen(ShellRect frame) : ShellImageView(frame) {}

SplashScreen::~SplashScreen() = default;

SplashScreen* SplashScreen::Instance() {
    return g_Splash.get();
}

void SplashScreen::SetBoundsSize(float width, float height) {
    const ShellRect frame = Frame();
    const float cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
    SetFrame({cx - width / 2, cy - height / 2, width, height});
}

void SplashScreen::UpdateOrientation(int32_t o) {
    const bool portraitAllowed = allowsPortrait || allowsPortraitUpsideDown;
    const bool landscapeAllowed = allowsLandscapeRight || allowsLandscapeLeft;
    const char* orientation = "";
    if (splashIsOrientable) {
        if ((o == 1 || o == 2) && portraitAllowed) {
            orientation = "-Portrait";
        } else if ((o == 3 || o == 4) && landscapeAllowed) {
            orientation = "-Landscape";
        } else {
            orientation = portraitAllowed ? "-Portrait" : "-Landscape";
        }
    }
    // The launch nib ("LaunchScreen-iPad" or "LaunchScreen-iPhone") would come first; no nib resources
    // exist here, so the picture always comes from the image set or the resource files.
    const ShellScreen& screen = GetMainScreen();
    const float w = screen.bounds.width, h = screen.bounds.height;
    const auto either = [w, h](float size) { return w == size || h == size; };
    std::shared_ptr<ShellImage> image;
    m_LastResourceName.clear();
    if (systemAtLeast70) {
        const char* set = IsTablet()    ? "LaunchImage~iPad"
                          : either(568) ? "LaunchImage~568h"
                          : either(667) ? "LaunchImage~667h"
                          : either(736) ? "LaunchImage~736h"
                                        : "LaunchImage";
        image = ShellImageNamed(set);
    }
    if (image == nullptr) {
        const char* version = systemAtLeast70 ? "-700" : "";
        char name[128];
        if (IsTablet()) {
            std::snprintf(name, sizeof name, "LaunchImage%s%s%s~ipad", version, orientation,
                          ScalePart(std::min(screen.scale, 2.0f)));
        } else {
            const char* size = "";
            const char* scale = ScalePart(std::min(screen.scale, 3.0f));
            if (either(568)) {
                size = "-568h";
            } else if (either(667)) {
                size = "-667h";
                version = "-800";
                if (screen.scale > 2) {
                    scale = "@2x";
                }
            } else if (either(736)) {
                size = "-736h";
                version = "-800";
            }
            std::snprintf(name, sizeof name, "LaunchImage%s%s%s%s", version, orientation, size, scale);
        }
        m_LastResourceName = name;
        const std::string path = ShellPathForResource(name, "png");
        image = path.empty() ? nullptr : ShellImageWithContentsOfFile(path);
    }
    if (m_ImageView != nullptr) {
        m_ImageView->SetImage(std::move(image));
    } else {
        m_ImageView = std::make_unique<ShellImageView>(std::move(image));
        AddSubview(m_ImageView.get());
    }
}

void SplashScreen::LayoutSubviews() {
    ShellView* content = m_XibView != nullptr ? m_XibView.get() : m_ImageView.get();
    if (content != nullptr) {
        content->SetFrame(Bounds());
    }
}

void SplashScreen::FreeSubviews() {
    m_ImageView.reset();
    m_XibView.reset();
}

void ApplySplashOrientationTransform(SplashScreen& view, const ShellViewController& controller, int32_t o) {
    const ShellTransform t =
        systemAtLeast80 ? Concat(Invert(R(Clamp4(controller.InterfaceOrientation()))), R(o)) : R(o);
    const ShellTransform m = Concat(Invert(view.transform), t);
    view.transform = t;
    const ShellRect bounds = view.Bounds();
    const double w = bounds.width, h = bounds.height;
    view.SetBoundsSize(float(std::fabs(w * m.a + h * m.c)), float(std::fabs(w * m.b + h * m.d)));
}

// ---- SplashScreenController

SplashScreenController::SplashScreenController() : m_TransitionHooks(systemAtLeast80) {}

SplashScreenController::~SplashScreenController() = default;

SplashScreenController* SplashScreenController::Instance() {
    return g_Controller.get();
}

void SplashScreenController::Create(ShellWindow* window) {
    const std::vector<std::string> orientations = InfoStringArray("UISupportedInterfaceOrientations");
    const auto has = [&orientations](const char* name) {
        return std::find(orientations.begin(), orientations.end(), name) != orientations.end();
    };
    allowsPortrait = has("UIInterfaceOrientationPortrait");
    allowsPortraitUpsideDown = has("UIInterfaceOrientationPortraitUpsideDown");
    allowsLandscapeRight = has("UIInterfaceOrientationLandscapeRight");
    allowsLandscapeLeft = has("UIInterfaceOrientationLandscapeLeft");
    const bool tablet = IsTablet();

    const ShellScreen& screen = GetMainScreen();
    splashIsOrientable = tablet || screen.bounds.width == 736 || screen.bounds.height == 736;
    usesLaunchStoryboard = InfoHasKey("UILaunchStoryboardName") && systemAtLeast80 &&
                           LaunchStoryboardName() == (tablet ? "LaunchScreen-iPad" : "LaunchScreen-iPhone");
    splashForcedLandscape = usesLaunchStoryboard && !allowsPortrait && !allowsPortraitUpsideDown;

    g_Splash = std::make_unique<SplashScreen>(screen.bounds);
    SplashScreen& splash = *g_Splash;
    splash.contentScaleFactor = screen.scale;
    if (splashIsOrientable) {
        splash.autoresizingMask = 18;
    } else {
        if (allowsPortrait || allowsPortraitUpsideDown) {
            allowsLandscapeRight = allowsLandscapeLeft = false;
        }
        if (allowsLandscapeRight && usesLaunchStoryboard) {
            allowsLandscapeLeft = false;
        }
    }
    SetView(&splash);
    SetWantsFullScreenLayout(true);
    if (window != nullptr) {
        window->AddSubview(&splash);
        window->SetRootViewController(this);
        window->BringSubviewToFront(&splash);
    }
    const int32_t o = Clamp4(InterfaceOrientation());
    splash.UpdateOrientation(o);
    splash.LayoutSubviews();
    ApplySplashOrientationTransform(splash, *this, splashIsOrientable ? o : FixedSplashOrientation());
}

int32_t SplashScreenController::SupportedInterfaceOrientations() const {
    return (allowsPortrait ? 2 : 0) + (allowsPortraitUpsideDown ? 4 : 0) + (allowsLandscapeRight ? 8 : 0) +
           (allowsLandscapeLeft ? 16 : 0);
}

void SplashScreenController::ViewWillTransitionToSize(float width, float height,
                                                      ShellTransitionCoordinator* coordinator) {
    if (!m_TransitionHooks) {
        return;
    }
    const int32_t from = Clamp4(InterfaceOrientation());
    const int32_t to = OrientationAfterTransform(from, coordinator != nullptr ? coordinator->targetTransform
                                                                              : ShellTransform{0, 0, 0, 0, 0, 0});
    if (splashIsOrientable && g_Splash != nullptr) {
        g_Splash->UpdateOrientation(to);
    }
    if (coordinator != nullptr) {
        coordinator->AnimateAlongsideTransition([this] {
            if (!splashIsOrientable && g_Splash != nullptr) {
                ApplySplashOrientationTransform(*g_Splash, *this, FixedSplashOrientation());
            }
        });
    }
    ShellViewController::ViewWillTransitionToSize(width, height, coordinator);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int32_t orientation, double duration) {
    if (m_TransitionHooks) {
        return;
    }
    if (splashIsOrientable && g_Splash != nullptr) {
        g_Splash->UpdateOrientation(orientation > 4 ? 1 : orientation);
    }
    ShellViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int32_t from) {
    if (m_TransitionHooks) {
        return;
    }
    if (!splashIsOrientable && g_Splash != nullptr) {
        ApplySplashOrientationTransform(*g_Splash, *this, FixedSplashOrientation());
    }
    ShellViewController::DidRotateFromInterfaceOrientation(from);
}

// ---- Creation and removal

void ResetSplashScreenCaches() {
    g_StoryboardNameRead = false;
    g_StoryboardName.clear();
}

void DirevCreateSplashScreen(ShellWindow* window) {
    g_Controller = std::make_unique<SplashScreenController>();
    g_Controller->Create(window);
}

void DirevRemoveSplashScreen() {
    if (g_Splash != nullptr) {
        auto* window = dynamic_cast<ShellWindow*>(g_Splash->Superview());
        g_Splash->RemoveFromSuperview();
        g_Splash->FreeSubviews();
        // The window must not keep a controller that goes.
        if (window != nullptr && window->RootViewController() == g_Controller.get()) {
            window->SetRootViewController(nullptr);
        }
    }
    g_Splash.reset();
    g_Controller.reset();
}
