#pragma once

#include "Classes/DirevAppController.h"

// The game's application delegate: keeps the last Twitter sign-in callback and the last friend
// invitation among the URLs the application is asked to open, until the game's scripts collect them.
// Its registration makes it the delegate the entry point creates. Main thread.
class VesprinDirevAppController : public DirevAppController {
public:
    // The base class's open-URL (the open-URL notification) first; then a URL whose query holds
    // "oauth_verifier" is kept as the Twitter callback, and one whose host is "friend_code" as the
    // invitation. Answers the base class's result, or false for no URL.
    bool OpenURL(const char* url, const char* sourceApplication, const char* annotation) override;
};

// A plain utility object for sharing a text through the LINE messenger.
class PostInviteMessageController : public DirevAppController {
public:
    // Opens "line://msg/text/<escaped text>" when the desktop can open it, else the messenger's store
    // page (the information dictionary's "VesprinLineAppStoreURL"; nothing when it is empty).
    void PostLineMessage(const char* text);
    // Whether the desktop can open a "line://" URL, that is whether the messenger is installed.
    bool IsEnablePostLine();
};

// The C entry points the game's scripts call. Texts are returned as malloc'ed UTF-8 copies the caller
// frees; null means none.
extern "C" {
char* GetCustomURLSchemeForTwitter();
void ClearCustomURLSchemeForTwitter();
char* GetCustomURLSchemeForInvitingFriend();
void ClearCustomURLSchemeForInvitingFriend();
void PostLineMessage(const char* text);
int IsEnablePostLine();
}
