#pragma once

// The script-facing game-centre platform: requests forwarded to the native service's internal calls, the
// callbacks kept in static slots, and the static methods the native service calls by name with its
// results. The four records are laid out as the native service fills them.

#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Runtime/ScriptingApi/ScriptSide/SocialPlatforms.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud::SocialPlatforms::GameCenter {

struct GcUserProfileData {
    System::String* userName = nullptr;
    System::String* userID = nullptr;
    int32_t isFriend = 0;
    System::Object* image = nullptr; // Texture2D

    UserProfile* ToUserProfile() const;
    // Stores the profile at `number` when it is inside the array, else logs and changes nothing.
    void AddToArray(System::ArrayOf<UserProfile*>*& array, int32_t number) const;
};

struct GcAchievementDescriptionData {
    System::String* m_Identifier = nullptr;
    System::String* m_Title = nullptr;
    System::Object* m_Image = nullptr; // Texture2D
    System::String* m_AchievedDescription = nullptr;
    System::String* m_UnachievedDescription = nullptr;
    int32_t m_Hidden = 0;
    int32_t m_MaximumPoints = 0;

    AchievementDescription* ToAchievementDescription() const;
};

struct GcAchievementData {
    System::String* m_Identifier = nullptr;
    double m_PercentComplete = 0.0;
    int32_t m_Completed = 0;
    int32_t m_Hidden = 0;
    int32_t m_LastReportedDate = 0; // seconds since 1970-01-01 00:00:00

    Achievement* ToAchievement() const;
};

struct GcScoreData {
    System::String* m_LeaderboardID = nullptr;
    int32_t m_ValueLow = 0;  // low 32 bits of the value
    int32_t m_ValueHigh = 0; // the value shifted right by 32
    int32_t m_Date = 0;      // seconds since 1970-01-01 00:00:00
    System::String* m_FormattedValue = nullptr;
    System::String* m_PlayerID = nullptr;
    int32_t m_Rank = 0;

    Score* ToScore() const;
};

// A score load of one script leaderboard; m_InternalLeaderboard holds the native record's address.
class GcLeaderboard final : public System::Object {
    SCRIPT_OBJECT(GcLeaderboard, System::Object)

public:
    explicit GcLeaderboard(Leaderboard* board = nullptr) : m_GenericLeaderboard(board) {}
    // Disposes the native record; the base finaliser runs whatever Dispose raised.
    void Finalize() override;

    // Called by the native service on the owner.
    void SetScores(System::ArrayOf<GcScoreData>* data);
    void SetLocalScore(GcScoreData data);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(System::String* title);

    bool Contains(Leaderboard* board) const { return m_GenericLeaderboard == board; }
    void Internal_LoadScores(System::String* category, int32_t from, int32_t count, int32_t userScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(System::String* category, int32_t timeScope,
                                      System::ArrayOf<System::String*>* userIDs);
    bool Loading();
    void Dispose();

    void* m_InternalLeaderboard = nullptr;
    Leaderboard* m_GenericLeaderboard = nullptr;
};

class GameCenterPlatform final : public System::Object {
    SCRIPT_OBJECT(GameCenterPlatform, System::Object)

public:
    using BoolCallback = System::Action<bool>;
    using DescriptionsCallback = System::Action<System::ArrayOf<AchievementDescription*>*>;
    using AchievementsCallback = System::Action<System::ArrayOf<Achievement*>*>;
    using ScoresCallback = System::Action<System::ArrayOf<Score*>*>;
    using UsersCallback = System::Action<System::ArrayOf<UserProfile*>*>;

    // --- Requests.
    static void Authenticate(System::Object* user, BoolCallback* callback);
    static void LoadFriends(System::Object* user, BoolCallback* callback);
    static LocalUser* get_localUser();
    static void LoadAchievementDescriptions(DescriptionsCallback* callback);
    static void ReportProgress(System::String* id, double progress, BoolCallback* callback);
    static void LoadAchievements(AchievementsCallback* callback);
    static void ReportScore(int64_t score, System::String* board, BoolCallback* callback);
    static void LoadScores(System::String* category, ScoresCallback* callback);
    static void LoadScores(System::Object* board, BoolCallback* callback);
    static bool GetLoading(System::Object* board);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
    static void ShowLeaderboardUI(System::String* leaderboardID, int32_t timeScope);
    static void LoadUsers(System::ArrayOf<System::String*>* userIDs, UsersCallback* callback);
    static void ResetAllAchievements(BoolCallback* callback);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static Leaderboard* CreateLeaderboard();
    static Achievement* CreateAchievement();
    static bool VerifyAuthentication();

    // --- Called by the native service.
    static void AuthenticateCallbackWrapper(int32_t result);
    static void PopulateLocalUser();
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetFriendImage(System::Object* texture, int32_t number);
    static void SetUserImage(System::Object* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(System::Object* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(System::ArrayOf<GcAchievementData>* result);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(System::ArrayOf<GcScoreData>* result);
    static void LeaderboardCallbackWrapper(bool success);
    static void TriggerResetAchievementCallback(bool result);
    static void SafeSetUserImage(System::ArrayOf<UserProfile*>*& array, System::Object* texture, int32_t number);
    static void SafeClearArray(System::ArrayOf<UserProfile*>*& array, int32_t size);

    // --- Static state, in declaration order.
    static BoolCallback* authenticateCallback;
    static BoolCallback* friendsCallback;
    static DescriptionsCallback* descriptionsCallback;
    static AchievementsCallback* achievementsCallback;
    static BoolCallback* progressCallback;
    static BoolCallback* scoreCallback;
    static ScoresCallback* scoresCallback;
    static BoolCallback* leaderboardCallback;
    static UsersCallback* usersCallback;
    static System::ArrayOf<AchievementDescription*>* descriptionCache;
    static System::ArrayOf<UserProfile*>* friends;
    static System::ArrayOf<UserProfile*>* users;
    static BoolCallback* resetCallback;
    static LocalUser* localUser;
    static System::Collections::Generic::List<GcLeaderboard*>* leaderboards;

    // The static constructor's work: the three empty arrays, the empty list, every slot cleared.
    static void ResetStaticState();
};

void RegisterGameCenterClasses(ScriptImage* engine);

} // namespace RododOzavud::SocialPlatforms::GameCenter
