#include "Classes/VesprinDirevAppController.h"

#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/SystemURL.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kClassName = "VesprinDirevAppController";

std::optional<std::string> g_CustomURLSchemeForTwitter;
std::optional<std::string> g_CustomURLSchemeForInvitingFriend;

char* CopyStored(const std::optional<std::string>& stored, const char* name) {
    if (!stored) {
        LogToConsoleF("%s is NULL\n", name);
        return nullptr;
    }
    char* copy = static_cast<char*>(std::malloc(stored->size() + 1));
    std::memcpy(copy, stored->c_str(), stored->size() + 1);
    return copy;
}

std::string LineMessageURL(const char* text) {
    return "line://msg/text/" + PercentEscape(text != nullptr ? text : "");
}

// The class-load hook: the game's delegate class replaces the base class as the one the entry point
// creates. The platform SDK's hook, which names its own class, must run before this one.
const bool g_Loaded = [] {
    RegisterAppDelegateClass(kClassName,
                             [] { return std::unique_ptr<DirevAppController>(new VesprinDirevAppController()); });
    AppDelegateClassName = kClassName;
    return true;
}();

} // namespace

// Referenced by the link of the player's driver, so that the hook above is linked in.
extern "C" const int VesprinGameDelegateRegistration = 0;

bool VesprinDirevAppController::OpenURL(const char* url, const char* sourceApplication, const char* annotation) {
    const bool handled = DirevAppController::OpenURL(url, sourceApplication, annotation);
    if (url == nullptr) {
        return false;
    }
    const std::optional<ParsedURL> parsed = ParseURL(url);
    if (!parsed) {
        return handled;
    }
    // The sign-in callback carries the user's verifier: it is never logged, not even as an invitation.
    const bool twitterCallback = parsed->query && parsed->query->find("oauth_verifier") != std::string::npos;
    if (twitterCallback) {
        g_CustomURLSchemeForTwitter = parsed->absolute;
    }
    if (parsed->host == "friend_code") {
        g_CustomURLSchemeForInvitingFriend = parsed->absolute;
        if (!twitterCallback) {
            LogToConsoleF("url scheme for invite friend used to open app: %s\n", parsed->absolute.c_str());
        }
    }
    return handled;
}

void PostInviteMessageController::PostLineMessage(const char* text) {
    const std::optional<ParsedURL> message = ParseURL(LineMessageURL(text));
    if (message && CanOpenURLScheme(message->scheme)) {
        OpenURLInSystem(*message);
        return;
    }
    if (const std::optional<ParsedURL> store = ParseURL(InfoString("VesprinLineAppStoreURL"))) {
        OpenURLInSystem(*store);
    }
}

bool PostInviteMessageController::IsEnablePostLine() {
    const std::optional<ParsedURL> probe = ParseURL(LineMessageURL(InfoString("VesprinLinePlaceholderText").c_str()));
    return probe && CanOpenURLScheme(probe->scheme);
}

extern "C" {

char* GetCustomURLSchemeForTwitter() {
    return CopyStored(g_CustomURLSchemeForTwitter, "_customURLSchemeForTwitter");
}

void ClearCustomURLSchemeForTwitter() {
    g_CustomURLSchemeForTwitter.reset();
}

char* GetCustomURLSchemeForInvitingFriend() {
    return CopyStored(g_CustomURLSchemeForInvitingFriend, "_customURLSchemeForInvitingFriend");
}

void ClearCustomURLSchemeForInvitingFriend() {
    g_CustomURLSchemeForInvitingFriend.reset();
}

void PostLineMessage(const char* text) {
    PostInviteMessageController controller;
    controller.Init();
    controller.PostLineMessage(text);
}

int IsEnablePostLine() {
    PostInviteMessageController controller;
    controller.Init();
    return controller.IsEnablePostLine() ? 1 : 0;
}

} // extern "C"
