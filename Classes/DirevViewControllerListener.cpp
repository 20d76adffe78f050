#include "Classes/DirevViewControllerListener.h"

#include "Classes/AppDelegateListener.h"
#include "Platform/Shell/NotificationCenter.h"

#include <map>
#include <string>
#include <vector>

namespace {

std::map<DirevViewControllerListener*, std::vector<uint64_t>>& Registrations() {
    static std::map<DirevViewControllerListener*, std::vector<uint64_t>> registrations;
    return registrations;
}

} // namespace

void RegisterViewControllerListener(DirevViewControllerListener* object) {
    if (object == nullptr) {
        return;
    }
    UnregisterViewControllerListener(object);
    static const struct {
        const char* selector;
        const char* notification;
        void (DirevViewControllerListener::*method)(const void*);
    } kMethods[] = {
        {"viewDidLayoutSubviews:", kDirevViewDidLayoutSubviews, &DirevViewControllerListener::viewDidLayoutSubviews},
        {"viewDidDisappear:", kDirevViewDidDisappear, &DirevViewControllerListener::viewDidDisappear},
        {"viewWillDisappear:", kDirevViewWillDisappear, &DirevViewControllerListener::viewWillDisappear},
        {"viewDidAppear:", kDirevViewDidAppear, &DirevViewControllerListener::viewDidAppear},
        {"viewWillAppear:", kDirevViewWillAppear, &DirevViewControllerListener::viewWillAppear},
        {"interfaceWillChangeOrientation:", kDirevInterfaceWillChangeOrientation,
         &DirevViewControllerListener::interfaceWillChangeOrientation},
        {"interfaceDidChangeOrientation:", kDirevInterfaceDidChangeOrientation,
         &DirevViewControllerListener::interfaceDidChangeOrientation},
    };
    std::vector<uint64_t> tokens;
    for (const auto& entry : kMethods) {
        if (!object->RespondsTo(entry.selector)) {
            continue;
        }
        auto method = entry.method;
        tokens.push_back(GetDefaultNotificationCenter().AddObserver(
            entry.notification,
            [object, method](const std::string&, const void*, const void* info) { (object->*method)(info); }));
    }
    Registrations()[object] = std::move(tokens);
}

void UnregisterViewControllerListener(DirevViewControllerListener* object) {
    auto found = Registrations().find(object);
    if (found == Registrations().end()) {
        return;
    }
    for (uint64_t token : found->second) {
        GetDefaultNotificationCenter().RemoveObserver(token);
    }
    Registrations().erase(found);
}
