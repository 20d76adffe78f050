#pragma once

// The script-facing social platform's data classes: user profiles, the local user, achievements and their
// descriptions, scores and leaderboards. Images are the script objects of engine textures.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/DateTime.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud::SocialPlatforms {

// The engine assembly's fixed texts.
inline constexpr const char* kPlaceholderUserName = "Uninitialized";
inline constexpr const char* kPlaceholderID = "0";
inline constexpr const char* kPlaceholderLeaderboard = "unknown";
inline constexpr const char* kPlaceholderAchievement = "unknown";

// A new script Texture2D of that size (format 5, with a mip chain), or null while the script class
// Texture2D is not registered.
System::Object* NewPlaceholderTexture(int32_t width, int32_t height);

class UserProfile : public System::Object {
    SCRIPT_OBJECT(UserProfile, System::Object)

public:
    // The defaults: placeholder name and identifier, no friend, state 3, a new 32 x 32 image.
    UserProfile();
    UserProfile(System::String* name, System::String* id, bool friendFlag, int32_t state, System::Object* image);

    System::String* get_userName() { return userName; }
    System::String* get_id() { return id; }
    bool get_isFriend() { return isFriend; }
    int32_t get_state() { return state; }
    System::Object* get_image() { return image; }
    void SetUserName(System::String* name) { userName = name; }
    void SetUserID(System::String* identifier) { id = identifier; }
    void SetImage(System::Object* texture) { image = texture; }
    System::String* ToString() override;

    System::String* userName = nullptr;
    System::String* id = nullptr;
    bool isFriend = false;
    int32_t state = 0;
    System::Object* image = nullptr; // Texture2D
};

class LocalUser final : public UserProfile {
    SCRIPT_OBJECT(LocalUser, UserProfile)

public:
    LocalUser();

    bool get_authenticated() { return authenticated; }
    bool get_underage() { return underage; }
    System::ArrayOf<UserProfile*>* get_friends() { return friends; }
    void SetFriends(System::ArrayOf<UserProfile*>* list) { friends = list; }
    void SetAuthenticated(bool value) { authenticated = value; }
    void SetUnderage(bool value) { underage = value; }

    System::ArrayOf<UserProfile*>* friends = nullptr;
    bool authenticated = false;
    bool underage = false;
};

class Achievement final : public System::Object {
    SCRIPT_OBJECT(Achievement, System::Object)

public:
    Achievement();
    Achievement(System::String* identifier, double percent);
    Achievement(System::String* identifier, double percent, bool completedFlag, bool hiddenFlag, System::DateTime date);

    bool get_completed() { return completed; }
    bool get_hidden() { return hidden; }
    System::DateTime get_lastReportedDate() { return lastReportedDate; }
    System::String* get_id() { return id; }
    void set_id(System::String* value) { id = value; }
    double get_percentCompleted() { return percentCompleted; }
    void set_percentCompleted(double value) { percentCompleted = value; }
    System::String* ToString() override;

    bool completed = false;
    bool hidden = false;
    System::DateTime lastReportedDate;
    System::String* id = nullptr;
    double percentCompleted = 0.0;
};

class AchievementDescription final : public System::Object {
    SCRIPT_OBJECT(AchievementDescription, System::Object)

public:
    AchievementDescription() = default;
    AchievementDescription(System::String* identifier, System::String* titleText, System::Object* texture,
                           System::String* achieved, System::String* unachieved, bool hiddenFlag, int32_t pointsValue);

    System::String* get_id() { return id; }
    void set_id(System::String* value) { id = value; }
    System::String* get_title() { return title; }
    System::Object* get_image() { return image; }
    System::String* get_achievedDescription() { return achievedDescription; }
    System::String* get_unachievedDescription() { return unachievedDescription; }
    bool get_hidden() { return hidden; }
    int32_t get_points() { return points; }
    void SetImage(System::Object* texture) { image = texture; }
    System::String* ToString() override;

    System::String* title = nullptr;
    System::Object* image = nullptr; // Texture2D
    System::String* achievedDescription = nullptr;
    System::String* unachievedDescription = nullptr;
    bool hidden = false;
    int32_t points = 0;
    System::String* id = nullptr;
};

class Score final : public System::Object {
    SCRIPT_OBJECT(Score, System::Object)

public:
    Score() : Score(System::String::NewUtf8(kPlaceholderLeaderboard), 0) {}
    Score(System::String* leaderboard, int64_t scoreValue);
    Score(System::String* leaderboard, int64_t scoreValue, System::String* user, System::DateTime when,
          System::String* formatted, int32_t rankValue);

    System::String* get_leaderboardID() { return leaderboardID; }
    void set_leaderboardID(System::String* value) { leaderboardID = value; }
    int64_t get_value() { return value; }
    void set_value(int64_t scoreValue) { value = scoreValue; }
    System::String* ToString() override;

    System::DateTime date;
    System::String* formattedValue = nullptr;
    System::String* userID = nullptr;
    int32_t rank = 0;
    System::String* leaderboardID = nullptr;
    int64_t value = 0;
};

struct Range {
    int32_t from = 0;
    int32_t count = 0;
};

class Leaderboard final : public System::Object {
    SCRIPT_OBJECT(Leaderboard, System::Object)

public:
    Leaderboard();

    System::String* get_id() { return id; }
    void set_id(System::String* value) { id = value; }
    int32_t get_userScope() { return userScope; }
    void set_userScope(int32_t value) { userScope = value; }
    Range get_range() { return range; }
    void set_range(Range value) { range = value; }
    int32_t get_timeScope() { return timeScope; }
    void set_timeScope(int32_t value) { timeScope = value; }
    bool get_loading() { return loading; }
    Score* get_localUserScore() { return localUserScore; }
    uint32_t get_maxRange() { return maxRange; }
    System::ArrayOf<Score*>* get_scores() { return scores; }
    System::String* get_title() { return title; }
    System::ArrayOf<System::String*>* GetUserFilter() { return userIDs; }
    void SetUserFilter(System::ArrayOf<System::String*>* filter) { userIDs = filter; }
    void SetLocalUserScore(Score* score) { localUserScore = score; }
    void SetMaxRange(uint32_t value) { maxRange = value; }
    void SetScores(System::ArrayOf<Score*>* list) { scores = list; }
    void SetTitle(System::String* text) { title = text; }
    System::String* ToString() override;

    bool loading = false;
    Score* localUserScore = nullptr;
    uint32_t maxRange = 0;
    System::ArrayOf<Score*>* scores = nullptr;
    System::String* title = nullptr;
    System::ArrayOf<System::String*>* userIDs = nullptr;
    System::String* id = nullptr;
    int32_t userScope = 0;
    Range range;
    int32_t timeScope = 0;
};

void RegisterSocialPlatformClasses(ScriptImage* engine);

} // namespace RododOzavud::SocialPlatforms
