#include "Runtime/ScriptingApi/ScriptSide/SocialPlatforms.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Number.h"

#include <string>

namespace RododOzavud::SocialPlatforms {

namespace {

constexpr const char* kSeparator = " - ";

std::string Utf8(System::String* text) {
    return System::String::ToUtf8(text);
}
std::string Utf8(bool value) {
    return value ? "True" : "False";
}
std::string Utf8(int64_t value) {
    return std::to_string(value);
}
std::string Utf8(double value) {
    return System::String::ToUtf8(System::Double::ToString(value));
}
std::string Utf8(System::DateTime value) {
    return System::String::ToUtf8(value.ToString());
}

template <class... V>
System::String* Joined(V... values) {
    std::string text;
    ((text += (text.empty() ? "" : kSeparator) + Utf8(values)), ...);
    return System::String::NewUtf8(text);
}

} // namespace

System::Object* NewPlaceholderTexture(int32_t width, int32_t height) {
    ScriptClass* texture = ScriptImage::Load("RododOzavud")->FindClass("RododOzavud", "Texture2D");
    if (texture == nullptr) {
        return nullptr;
    }
    ScriptMethod* constructor = texture->FindMethod(".ctor", 2);
    if (constructor == nullptr) {
        return nullptr;
    }
    System::Object* made = texture->NewObject();
    void* arguments[] = {&width, &height};
    System::Exception* raised = nullptr;
    constructor->Invoke(made, arguments, &raised);
    if (raised != nullptr) {
        ScriptRaise(raised);
    }
    return made;
}

UserProfile::UserProfile()
    : UserProfile(System::String::NewUtf8(kPlaceholderUserName), System::String::NewUtf8(kPlaceholderID), false, 3,
                  NewPlaceholderTexture(32, 32)) {}

UserProfile::UserProfile(System::String* name, System::String* identifier, bool friendFlag, int32_t userState,
                         System::Object* texture)
    : userName(name), id(identifier), isFriend(friendFlag), state(userState), image(texture) {}

System::String* UserProfile::ToString() {
    return Joined(id, userName, isFriend, int64_t(state));
}

LocalUser::LocalUser() : friends(System::ArrayOf<UserProfile*>::New(0)) {}

Achievement::Achievement() : Achievement(System::String::NewUtf8(kPlaceholderAchievement), 0.0) {}

Achievement::Achievement(System::String* identifier, double percent)
    : lastReportedDate(System::DateTime::MinValue()), id(identifier), percentCompleted(percent) {}

Achievement::Achievement(System::String* identifier, double percent, bool completedFlag, bool hiddenFlag,
                         System::DateTime date)
    : completed(completedFlag), hidden(hiddenFlag), lastReportedDate(date), id(identifier), percentCompleted(percent) {}

System::String* Achievement::ToString() {
    return Joined(id, percentCompleted, completed, hidden, lastReportedDate);
}

AchievementDescription::AchievementDescription(System::String* identifier, System::String* titleText,
                                               System::Object* texture, System::String* achieved,
                                               System::String* unachieved, bool hiddenFlag, int32_t pointsValue)
    : title(titleText), image(texture), achievedDescription(achieved), unachievedDescription(unachieved),
      hidden(hiddenFlag), points(pointsValue), id(identifier) {}

System::String* AchievementDescription::ToString() {
    return Joined(id, title, achievedDescription, unachievedDescription, int64_t(points), hidden);
}

Score::Score(System::String* leaderboard, int64_t scoreValue)
    : Score(leaderboard, scoreValue, System::String::NewUtf8(kPlaceholderID), System::DateTime::get_Now(),
            System::String::Empty(), -1) {}

Score::Score(System::String* leaderboard, int64_t scoreValue, System::String* user, System::DateTime when,
             System::String* formatted, int32_t rankValue)
    : date(when), formattedValue(formatted), userID(user), rank(rankValue), leaderboardID(leaderboard),
      value(scoreValue) {}

System::String* Score::ToString() {
    std::string text = "Rank: '" + Utf8(int64_t(rank)) + "' Value: '" + Utf8(value) + "' Category: '" +
                       Utf8(leaderboardID) + "' PlayerID: '" + Utf8(userID) + "' Date: '" + Utf8(date) + "'";
    return System::String::NewUtf8(text);
}

Leaderboard::Leaderboard()
    : loading(false), localUserScore(new Score(System::String::NewUtf8(kPlaceholderLeaderboard), 0)),
      scores(System::ArrayOf<Score*>::New(0)), title(System::String::NewUtf8(kPlaceholderLeaderboard)),
      userIDs(System::ArrayOf<System::String*>::New(0)), id(System::String::NewUtf8(kPlaceholderLeaderboard)),
      userScope(0), range{1, 10}, timeScope(2) {}

System::String* Leaderboard::ToString() {
    std::string text = "ID: '" + Utf8(id) + "' Title: '" + Utf8(title) + "' Loading: '" + Utf8(loading) + "' Range: [" +
                       Utf8(int64_t(range.from)) + "," + Utf8(int64_t(range.count)) + "] MaxRange: '" +
                       Utf8(int64_t(maxRange)) + "' Scores: '" + Utf8(int64_t(System::Array::GetLength(scores))) +
                       "' UserScope: '" + Utf8(int64_t(userScope)) + "' TimeScope: '" + Utf8(int64_t(timeScope)) +
                       "' UserFilter: '" + Utf8(int64_t(System::Array::GetLength(userIDs))) + "'";
    return System::String::NewUtf8(text);
}

void RegisterSocialPlatformClasses(ScriptImage* engine) {
    constexpr const char* kNamespace = "RododOzavud.SocialPlatforms";
    ScriptClassBuilder<UserProfile>(engine, kNamespace, "UserProfile")
        .Field("userName", SCRIPT_FIELD(UserProfile, userName), ScriptFieldFlags::kPrivate)
        .Field("id", SCRIPT_FIELD(UserProfile, id), ScriptFieldFlags::kPrivate)
        .Field("isFriend", SCRIPT_FIELD(UserProfile, isFriend), ScriptFieldFlags::kPrivate)
        .Field("state", SCRIPT_FIELD(UserProfile, state), ScriptFieldFlags::kPrivate)
        .Field("image", SCRIPT_FIELD(UserProfile, image), ScriptFieldFlags::kPrivate)
        .Method<&UserProfile::get_userName>("get_userName")
        .Method<&UserProfile::get_id>("get_id")
        .Method<&UserProfile::get_isFriend>("get_isFriend")
        .Method<&UserProfile::get_state>("get_state")
        .Method<&UserProfile::get_image>("get_image")
        .Method<&UserProfile::SetUserName>("SetUserName")
        .Method<&UserProfile::SetUserID>("SetUserID")
        .Method<&UserProfile::SetImage>("SetImage")
        .Method<&UserProfile::ToString>("ToString", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<LocalUser>(engine, kNamespace, "LocalUser")
        .Field("friends", SCRIPT_FIELD(LocalUser, friends), ScriptFieldFlags::kPrivate)
        .Field("authenticated", SCRIPT_FIELD(LocalUser, authenticated), ScriptFieldFlags::kPrivate)
        .Field("underage", SCRIPT_FIELD(LocalUser, underage), ScriptFieldFlags::kPrivate)
        .Method<&LocalUser::get_authenticated>("get_authenticated")
        .Method<&LocalUser::get_underage>("get_underage")
        .Method<&LocalUser::get_friends>("get_friends")
        .Method<&LocalUser::SetFriends>("SetFriends")
        .Method<&LocalUser::SetAuthenticated>("SetAuthenticated")
        .Method<&LocalUser::SetUnderage>("SetUnderage");
    ScriptClassBuilder<Achievement>(engine, kNamespace, "Achievement")
        .Field("completed", SCRIPT_FIELD(Achievement, completed), ScriptFieldFlags::kPrivate)
        .Field("hidden", SCRIPT_FIELD(Achievement, hidden), ScriptFieldFlags::kPrivate)
        .Field("lastReportedDate", SCRIPT_FIELD(Achievement, lastReportedDate), ScriptFieldFlags::kPrivate)
        .Field("id", SCRIPT_FIELD(Achievement, id))
        .Field("percentCompleted", SCRIPT_FIELD(Achievement, percentCompleted))
        .Method<&Achievement::get_completed>("get_completed")
        .Method<&Achievement::get_hidden>("get_hidden")
        .Method<&Achievement::get_lastReportedDate>("get_lastReportedDate")
        .Method<&Achievement::get_id>("get_id")
        .Method<&Achievement::set_id>("set_id")
        .Method<&Achievement::get_percentCompleted>("get_percentCompleted")
        .Method<&Achievement::set_percentCompleted>("set_percentCompleted")
        .Method<&Achievement::ToString>("ToString", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<AchievementDescription>(engine, kNamespace, "AchievementDescription")
        .Field("title", SCRIPT_FIELD(AchievementDescription, title), ScriptFieldFlags::kPrivate)
        .Field("image", SCRIPT_FIELD(AchievementDescription, image), ScriptFieldFlags::kPrivate)
        .Field("achievedDescription", SCRIPT_FIELD(AchievementDescription, achievedDescription),
               ScriptFieldFlags::kPrivate)
        .Field("unachievedDescription", SCRIPT_FIELD(AchievementDescription, unachievedDescription),
               ScriptFieldFlags::kPrivate)
        .Field("hidden", SCRIPT_FIELD(AchievementDescription, hidden), ScriptFieldFlags::kPrivate)
        .Field("points", SCRIPT_FIELD(AchievementDescription, points), ScriptFieldFlags::kPrivate)
        .Field("id", SCRIPT_FIELD(AchievementDescription, id))
        .Method<&AchievementDescription::get_id>("get_id")
        .Method<&AchievementDescription::set_id>("set_id")
        .Method<&AchievementDescription::get_title>("get_title")
        .Method<&AchievementDescription::get_image>("get_image")
        .Method<&AchievementDescription::get_achievedDescription>("get_achievedDescription")
        .Method<&AchievementDescription::get_unachievedDescription>("get_unachievedDescription")
        .Method<&AchievementDescription::get_hidden>("get_hidden")
        .Method<&AchievementDescription::get_points>("get_points")
        .Method<&AchievementDescription::SetImage>("SetImage")
        .Method<&AchievementDescription::ToString>("ToString",
                                                   ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<Score>(engine, kNamespace, "Score")
        .Field("date", SCRIPT_FIELD(Score, date), ScriptFieldFlags::kPrivate)
        .Field("formattedValue", SCRIPT_FIELD(Score, formattedValue), ScriptFieldFlags::kPrivate)
        .Field("userID", SCRIPT_FIELD(Score, userID), ScriptFieldFlags::kPrivate)
        .Field("rank", SCRIPT_FIELD(Score, rank), ScriptFieldFlags::kPrivate)
        .Field("leaderboardID", SCRIPT_FIELD(Score, leaderboardID))
        .Field("value", SCRIPT_FIELD(Score, value))
        .Method<&Score::get_leaderboardID>("get_leaderboardID")
        .Method<&Score::set_leaderboardID>("set_leaderboardID")
        .Method<&Score::get_value>("get_value")
        .Method<&Score::set_value>("set_value")
        .Method<&Score::ToString>("ToString", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<Range>(engine, kNamespace, "Range")
        .Field("from", SCRIPT_FIELD(Range, from))
        .Field("count", SCRIPT_FIELD(Range, count));
    ScriptClassBuilder<Leaderboard>(engine, kNamespace, "Leaderboard")
        .Field("loading", SCRIPT_FIELD(Leaderboard, loading), ScriptFieldFlags::kPrivate)
        .Field("localUserScore", SCRIPT_FIELD(Leaderboard, localUserScore), ScriptFieldFlags::kPrivate)
        .Field("maxRange", SCRIPT_FIELD(Leaderboard, maxRange), ScriptFieldFlags::kPrivate)
        .Field("scores", SCRIPT_FIELD(Leaderboard, scores), ScriptFieldFlags::kPrivate)
        .Field("title", SCRIPT_FIELD(Leaderboard, title), ScriptFieldFlags::kPrivate)
        .Field("userIDs", SCRIPT_FIELD(Leaderboard, userIDs), ScriptFieldFlags::kPrivate)
        .Field("id", SCRIPT_FIELD(Leaderboard, id))
        .Field("userScope", SCRIPT_FIELD(Leaderboard, userScope))
        .Field("range", SCRIPT_FIELD(Leaderboard, range))
        .Field("timeScope", SCRIPT_FIELD(Leaderboard, timeScope))
        .Method<&Leaderboard::get_id>("get_id")
        .Method<&Leaderboard::set_id>("set_id")
        .Method<&Leaderboard::get_userScope>("get_userScope")
        .Method<&Leaderboard::set_userScope>("set_userScope")
        .Method<&Leaderboard::get_range>("get_range")
        .Method<&Leaderboard::set_range>("set_range")
        .Method<&Leaderboard::get_timeScope>("get_timeScope")
        .Method<&Leaderboard::set_timeScope>("set_timeScope")
        .Method<&Leaderboard::get_loading>("get_loading")
        .Method<&Leaderboard::get_localUserScore>("get_localUserScore")
        .Method<&Leaderboard::get_maxRange>("get_maxRange")
        .Method<&Leaderboard::get_scores>("get_scores")
        .Method<&Leaderboard::get_title>("get_title")
        .Method<&Leaderboard::GetUserFilter>("GetUserFilter")
        .Method<&Leaderboard::SetUserFilter>("SetUserFilter")
        .Method<&Leaderboard::SetLocalUserScore>("SetLocalUserScore")
        .Method<&Leaderboard::SetMaxRange>("SetMaxRange")
        .Method<&Leaderboard::SetScores>("SetScores")
        .Method<&Leaderboard::SetTitle>("SetTitle")
        .Method<&Leaderboard::ToString>("ToString", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
}

} // namespace RododOzavud::SocialPlatforms
