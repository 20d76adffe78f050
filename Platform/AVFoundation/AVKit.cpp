#include "Platform/AVFoundation/AVKit.h"

#include <cstring>

const char kAVKitBundlePath[] = "/System/Library/Frameworks/AVKit.framework";
const char AVLayerVideoGravityResize[] = "AVLayerVideoGravityResize";
const char AVLayerVideoGravityResizeAspect[] = "AVLayerVideoGravityResizeAspect";
const char AVLayerVideoGravityResizeAspectFill[] = "AVLayerVideoGravityResizeAspectFill";

namespace {

bool g_BundlePresent = true;
bool g_BundleLoaded = false;
AVPlayerViewController::OrientationsImpl g_OrientationsImpl = nullptr;

} // namespace

bool NSBundleLoad(const char* path) {
    if (path == nullptr || std::strcmp(path, kAVKitBundlePath) != 0 || !g_BundlePresent) {
        return false;
    }
    g_BundleLoaded = true;
    return true;
}

void NSBundleUnload(const char* path) {
    if (path != nullptr && std::strcmp(path, kAVKitBundlePath) == 0) {
        g_BundleLoaded = false;
    }
}

bool IsAVKitBundleLoaded() {
    return g_BundleLoaded;
}

bool NSClassFromStringExists(const char* name) {
    return g_BundleLoaded && name != nullptr && std::strcmp(name, "AVPlayerViewController") == 0;
}

void AVKitSetBundlePresentForTests(bool present) {
    g_BundlePresent = present;
    if (!present) {
        g_BundleLoaded = false;
        g_OrientationsImpl = nullptr;
    }
}

AVPlayerViewController::AVPlayerViewController() {
    SetView(&m_View);
}

AVPlayerViewController::~AVPlayerViewController() {
    if (m_Presenting != nullptr && m_Presenting->PresentedViewController() == this) {
        m_Presenting->SetPresentedViewController(nullptr);
    }
}

void AVPlayerViewController::ReplaceSupportedInterfaceOrientations(OrientationsImpl impl) {
    g_OrientationsImpl = impl;
}

int32_t AVPlayerViewController::SupportedInterfaceOrientations() const {
    if (g_OrientationsImpl != nullptr) {
        return g_OrientationsImpl(this);
    }
    return (1 << 1) | (1 << 3) | (1 << 4);
}

void AVPlayerViewController::PresentFrom(ShellViewController* presenter) {
    if (presenter == nullptr) {
        return;
    }
    presenter->SetPresentedViewController(this);
    m_Presenting = presenter;
    m_BeingPresented = false;
}

void AVPlayerViewController::Dismiss() {
    if (m_Presenting != nullptr && m_Presenting->PresentedViewController() == this) {
        m_Presenting->SetPresentedViewController(nullptr);
    }
    m_Presenting = nullptr;
    m_BeingDismissed = false;
}

void AVPlayerViewController::DeliverUserDismissal() {
    m_BeingDismissed = true;
    if (transitioningDelegate != nullptr) {
        transitioningDelegate->animationControllerForDismissedController(this);
    }
    Dismiss();
}
