// Sign-in, the local user and player lists. A list being loaded counts its own arrived photos, so two
// lists loading at once each finish after their own last photo; failed photos count too.

#include "Runtime/Platform/GameCenter/GameCenterInternal.h"
#include "Runtime/Platform/GameCenter/GameCenterInternalCalls.h"
#include "Runtime/Platform/GameCenter/GameCenterService.h"

#include <algorithm>
#include <atomic>
#include <memory>

using RododOzavud::SocialPlatforms::GameCenter::GcUserProfileData;

namespace {

// Set while the platform's sign-in view is on screen.
std::atomic<bool> gAuthenticationViewShown{false};

// One friends or users list being loaded.
struct ListLoad {
    bool friends = false;
    int32_t count = 0;
    std::atomic<int32_t> arrived{0};
};
using ListLoadRef = std::shared_ptr<ListLoad>;
using FriendTest = int32_t (*)(const GameKit::GKPlayerRef& player, const std::vector<std::string>* friendIDs);

int32_t AlwaysFriend(const GameKit::GKPlayerRef&, const std::vector<std::string>*) {
    return 1;
}
int32_t InFriendSet(const GameKit::GKPlayerRef& player, const std::vector<std::string>* friendIDs) {
    if (friendIDs == nullptr || !player->playerID) {
        return 0;
    }
    return std::binary_search(friendIDs->begin(), friendIDs->end(), *player->playerID) ? 1 : 0;
}

} // namespace

// The player lists' class methods (no instances).
class PlayerWrapper {
public:
    static void loadFriends();
    static void loadUserIds(std::vector<std::string> identifiers, bool friends);
    static void processUsers(const GameKit::GKPlayerList& players, bool friends, FriendTest test,
                             const std::vector<std::string>* friendIDs = nullptr);
    static void processNonFriendUsersUsingNewAPI(const GameKit::GKPlayerList& players,
                                                 const GameKit::GKPlayerList& friendPlayers);
    static void loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const GameKit::GKPlayerRef& player,
                                                               const ListLoadRef& list, int32_t index);
    // Finishing a list: friends queue TriggerFriendsCallbackWrapper with `value`, users their trigger.
    static void FinishList(bool friends, int32_t value);
};

void PlayerWrapper::FinishList(bool friends, int32_t value) {
    if (friends) {
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", value);
    } else {
        QueueGameCenterCallbackNoArg("TriggerUsersCallbackWrapper");
    }
}

void PlayerWrapper::loadFriends() {
    GameKit::GameKitFramework* kit = GetGameKit();
    kit->LoadFriendPlayers([](GameKit::GKPlayerList players, GameKit::GKErrorRef error) {
        if (error != nullptr) {
            // A failed load is not a finished list: the script side keeps its array and hears false.
            FinishList(true, 0);
            return;
        }
        processUsers(players, true, &AlwaysFriend);
    });
}

void PlayerWrapper::loadUserIds(std::vector<std::string> identifiers, bool friends) {
    if (identifiers.empty()) {
        FinishList(friends, 1);
        return;
    }
    GameKit::GameKitFramework* kit = GetGameKit();
    if (kit == nullptr || !GetGKPlayerClass()) {
        FinishList(friends, 1);
        return;
    }
    kit->LoadPlayersForIdentifiers(
        std::move(identifiers), [friends](GameKit::GKPlayerList players, GameKit::GKErrorRef error) {
            if (!players || error != nullptr) {
                FinishList(friends, friends ? 0 : 1);
                return;
            }
            if (friends) {
                processUsers(players, true, &AlwaysFriend);
                return;
            }
            GetGameKit()->LoadFriendPlayers([players](GameKit::GKPlayerList friendPlayers, GameKit::GKErrorRef) {
                processNonFriendUsersUsingNewAPI(players, friendPlayers);
            });
        });
}

void PlayerWrapper::processNonFriendUsersUsingNewAPI(const GameKit::GKPlayerList& players,
                                                     const GameKit::GKPlayerList& friendPlayers) {
    std::vector<std::string> ids;
    if (friendPlayers) {
        for (const GameKit::GKPlayerRef& player : *friendPlayers) {
            if (player->playerID) {
                ids.push_back(*player->playerID);
            }
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    processUsers(players, false, &InFriendSet, friendPlayers ? &ids : nullptr);
}

void PlayerWrapper::processUsers(const GameKit::GKPlayerList& players, bool friends, FriendTest test,
                                 const std::vector<std::string>* friendIDs) {
    const int32_t count = players ? static_cast<int32_t>(players->size()) : 0;
    InvokeGameCenterPlatformInt(friends ? "ClearFriends" : "ClearUsers", count);
    auto list = std::make_shared<ListLoad>();
    list->friends = friends;
    list->count = count;
    for (int32_t i = 0; i < count; ++i) {
        const GameKit::GKPlayerRef& player = (*players)[i];
        WithScriptThread([&] {
            GcUserProfileData record;
            record.userName = GameCenterText(player->alias);
            record.userID = GameCenterText(player->playerID);
            record.isFriend = test(player, friendIDs);
            record.image = TextureScriptObject(MakeBlankPlayerImage());
            ScriptingArguments arguments;
            arguments.AddStruct(&record);
            arguments.AddInt(i);
            InvokeGameCenterPlatform(friends ? "SetFriends" : "SetUser", arguments);
        });
        loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(player, list, i);
    }
    if (count == 0) {
        FinishList(friends, 1);
    }
}

void PlayerWrapper::loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const GameKit::GKPlayerRef& player,
                                                                   const ListLoadRef& list, int32_t index) {
    GetGameKit()->LoadPlayerPhoto(player, 0, [list, index](GameKit::GKImageRef photo, GameKit::GKErrorRef error) {
        WithScriptThread([&] {
            ScriptingArguments arguments;
            arguments.AddObject(TextureScriptObject(MakePlayerImage(photo, error)));
            arguments.AddInt(index);
            InvokeGameCenterPlatform(list->friends ? "SetFriendImage" : "SetUserImage", arguments);
        });
        if (list->arrived.fetch_add(1) + 1 == list->count) {
            FinishList(list->friends, 1);
        }
    });
}

// --- Shared helpers.

System::String* GameCenterText(const GameKit::Text& text) {
    return text ? System::String::NewUtf8(*text) : nullptr;
}

std::vector<std::string> GameCenterIdentifiers(System::ArrayOf<System::String*>* identifiers) {
    std::vector<std::string> out;
    if (identifiers == nullptr) {
        return out;
    }
    for (System::String* id : *identifiers) {
        out.push_back(System::String::ToUtf8(id));
    }
    return out;
}

int32_t GameCenterSeconds(double seconds) {
    return static_cast<int32_t>(static_cast<int64_t>(seconds));
}

std::string GameCenterArgument(System::String* text) {
    return System::String::ToUtf8(text);
}

void ResetGameCenterPlayersForTests() {
    gAuthenticationViewShown = false;
}

// --- Internal calls.

namespace GameCenterBindings {

namespace {

void OnAuthenticateHandler(const GameKit::GKViewControllerRef& viewController) {
    if (viewController != nullptr) {
        if (GameKit::GameKitViewHost* root = GameCenterRootViewHost()) {
            root->PresentViewController(viewController, true);
        }
        gAuthenticationViewShown = true;
        SetPlayerFocus(false);
        return;
    }
    if (gAuthenticationViewShown.exchange(false)) {
        SetPlayerFocus(true);
    }
    GameKit::GameKitFramework* kit = GetGameKit();
    if (kit->IsAuthenticated()) {
        kit->LoadLocalPlayerPhoto(0, [](GameKit::GKImageRef photo, GameKit::GKErrorRef error) {
            WithScriptThread(
                [&] { GetGameCenterState().SetLocalUserImage(TextureScriptObject(MakePlayerImage(photo, error))); });
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
        });
    } else {
        QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
    }
}

} // namespace

void Internal_Authenticate() {
    GameCenterState& state = GetGameCenterState();
    if (!state.available) {
        InvokeGameCenterPlatformInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (Internal_Authenticated() != kScriptFalse) {
        InvokeGameCenterPlatformInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    GetGameKit()->SetAuthenticateHandler([](GameKit::GKViewControllerRef viewController, GameKit::GKErrorRef) {
        OnAuthenticateHandler(viewController);
    });
}

ScriptBool Internal_Authenticated() {
    GameCenterState& state = GetGameCenterState();
    return ToScriptBool(state.available && GetGameKit()->IsAuthenticated());
}

System::String* Internal_UserName() {
    GameCenterState& state = GetGameCenterState();
    GameKit::Text alias = state.available ? GetGameKit()->LocalAlias() : std::nullopt;
    return System::String::NewUtf8(alias.value_or(""));
}

System::String* Internal_UserID() {
    GameCenterState& state = GetGameCenterState();
    GameKit::Text id = state.available ? GetGameKit()->LocalPlayerID() : std::nullopt;
    return System::String::NewUtf8(id.value_or(""));
}

ScriptBool Internal_Underage() {
    GameCenterState& state = GetGameCenterState();
    return ToScriptBool(state.available && GetGameKit()->IsUnderage());
}

System::Object* Internal_UserImage() {
    GameCenterState& state = GetGameCenterState();
    if (Internal_Authenticated() != kScriptFalse) {
        if (System::Object* image = state.GetLocalUserImage()) {
            return image;
        }
    }
    System::Object* blank = TextureScriptObject(MakeBlankPlayerImage());
    state.SetLocalUserImage(blank);
    return blank;
}

void Internal_LoadFriends() {
    GetGameCenterState();
    if (Internal_Authenticated() != kScriptFalse) {
        PlayerWrapper::loadFriends();
    } else {
        InvokeGameCenterPlatformInt("TriggerFriendsCallbackWrapper", 0);
    }
}

void Internal_LoadUsers(Texts* userIDs) {
    GetGameCenterState();
    PlayerWrapper::loadUserIds(GameCenterIdentifiers(userIDs), false);
}

} // namespace GameCenterBindings
