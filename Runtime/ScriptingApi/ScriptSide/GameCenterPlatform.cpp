#include "Runtime/ScriptingApi/ScriptSide/GameCenterPlatform.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

namespace RododOzavud::SocialPlatforms::GameCenter {

namespace {

using Profiles = System::ArrayOf<UserProfile*>;
using Texts = System::ArrayOf<System::String*>;

int32_t Length(const System::Array* array) {
    return static_cast<int32_t>(System::Array::GetLength(array));
}

bool Authenticated() {
    return SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_Authenticated)() != kScriptFalse;
}

void LogMessage(const char* text) {
    Debug::Log(System::String::NewUtf8(text));
}

System::DateTime Epoch() {
    return System::DateTime(1970, 1, 1, 0, 0, 0);
}

Leaderboard* AsLeaderboard(System::Object* board) {
    if (board != nullptr && !board->GetClass()->IsSubclassOf(Leaderboard::StaticClass())) {
        ScriptRaiseInvalidCast(board->GetClass(), Leaderboard::StaticClass());
    }
    return static_cast<Leaderboard*>(board);
}

} // namespace

// --- Records.

UserProfile* GcUserProfileData::ToUserProfile() const {
    return new UserProfile(userName, userID, isFriend == 1, 3, image);
}

void GcUserProfileData::AddToArray(System::ArrayOf<UserProfile*>*& array, int32_t number) const {
    if (array != nullptr && number >= 0 && number < Length(array)) {
        array->Data()[number] = ToUserProfile();
    } else {
        LogMessage("Failed to add user profile to the array: index out of range");
    }
}

AchievementDescription* GcAchievementDescriptionData::ToAchievementDescription() const {
    return new AchievementDescription(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription,
                                      m_Hidden != 0, m_MaximumPoints);
}

Achievement* GcAchievementData::ToAchievement() const {
    return new Achievement(m_Identifier, m_PercentComplete, m_Completed != 0, m_Hidden != 0,
                           Epoch().AddSeconds(m_LastReportedDate));
}

Score* GcScoreData::ToScore() const {
    int64_t value = (int64_t(m_ValueHigh) << 32) + int64_t(uint32_t(m_ValueLow));
    return new Score(m_LeaderboardID, value, m_PlayerID, Epoch().AddSeconds(m_Date), m_FormattedValue, m_Rank);
}

// --- GcLeaderboard.

void GcLeaderboard::Finalize() {
    // A finaliser's error cannot leave the collector's thread: it is reported, and the base part still goes.
    try {
        Dispose();
    } catch (const ScriptException& error) {
        Debug::LogException(error.GetException());
    }
    System::Object::Finalize();
}

void GcLeaderboard::SetScores(System::ArrayOf<GcScoreData>* data) {
    if (m_GenericLeaderboard == nullptr) {
        return;
    }
    int32_t count = data == nullptr ? 0 : Length(data);
    auto* scores = System::ArrayOf<Score*>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        scores->Data()[i] = data->Data()[i].ToScore();
    }
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData data) {
    if (m_GenericLeaderboard != nullptr) {
        m_GenericLeaderboard->SetLocalUserScore(data.ToScore());
    }
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange) {
    if (m_GenericLeaderboard != nullptr) {
        m_GenericLeaderboard->SetMaxRange(maxRange);
    }
}

void GcLeaderboard::SetTitle(System::String* title) {
    if (m_GenericLeaderboard != nullptr) {
        m_GenericLeaderboard->SetTitle(title);
    }
}

void GcLeaderboard::Internal_LoadScores(System::String* category, int32_t from, int32_t count, int32_t userScope,
                                        int32_t timeScope) {
    SCRIPT_INTERNAL_CALL(GcLeaderboard, Internal_LoadScores)(this, category, from, count, userScope, timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(System::String* category, int32_t timeScope, Texts* userIDs) {
    SCRIPT_INTERNAL_CALL(GcLeaderboard, Internal_LoadScoresWithUsers)(this, category, timeScope, userIDs);
}

bool GcLeaderboard::Loading() {
    return SCRIPT_INTERNAL_CALL(GcLeaderboard, Loading)(this) != kScriptFalse;
}

void GcLeaderboard::Dispose() {
    SCRIPT_INTERNAL_CALL(GcLeaderboard, Dispose)(this);
}

// --- GameCenterPlatform: static state.

GameCenterPlatform::BoolCallback* GameCenterPlatform::authenticateCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::friendsCallback = nullptr;
GameCenterPlatform::DescriptionsCallback* GameCenterPlatform::descriptionsCallback = nullptr;
GameCenterPlatform::AchievementsCallback* GameCenterPlatform::achievementsCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::progressCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::scoreCallback = nullptr;
GameCenterPlatform::ScoresCallback* GameCenterPlatform::scoresCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::leaderboardCallback = nullptr;
GameCenterPlatform::UsersCallback* GameCenterPlatform::usersCallback = nullptr;
System::ArrayOf<AchievementDescription*>* GameCenterPlatform::descriptionCache = nullptr;
Profiles* GameCenterPlatform::friends = nullptr;
Profiles* GameCenterPlatform::users = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::resetCallback = nullptr;
LocalUser* GameCenterPlatform::localUser = nullptr;
System::Collections::Generic::List<GcLeaderboard*>* GameCenterPlatform::leaderboards = nullptr;

void GameCenterPlatform::ResetStaticState() {
    authenticateCallback = nullptr;
    friendsCallback = nullptr;
    descriptionsCallback = nullptr;
    achievementsCallback = nullptr;
    progressCallback = nullptr;
    scoreCallback = nullptr;
    scoresCallback = nullptr;
    leaderboardCallback = nullptr;
    usersCallback = nullptr;
    descriptionCache = System::ArrayOf<AchievementDescription*>::New(0);
    friends = Profiles::New(0);
    users = Profiles::New(0);
    resetCallback = nullptr;
    localUser = nullptr;
    leaderboards = new System::Collections::Generic::List<GcLeaderboard*>();
}

// --- Requests.

void GameCenterPlatform::Authenticate(System::Object*, BoolCallback* callback) {
    authenticateCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_Authenticate)();
}

void GameCenterPlatform::LoadFriends(System::Object*, BoolCallback* callback) {
    friendsCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_LoadFriends)();
}

LocalUser* GameCenterPlatform::get_localUser() {
    if (localUser == nullptr) {
        localUser = new LocalUser();
    }
    if (Authenticated() && System::String::ToUtf8(localUser->id) == kPlaceholderID) {
        PopulateLocalUser();
    }
    return localUser;
}

bool GameCenterPlatform::VerifyAuthentication() {
    if (get_localUser()->get_authenticated()) {
        return true;
    }
    LogMessage("Not authenticated: the local user must be authenticated first");
    return false;
}

void GameCenterPlatform::LoadAchievementDescriptions(DescriptionsCallback* callback) {
    if (!VerifyAuthentication()) {
        ScriptNullCheck(callback)->Invoke(System::ArrayOf<AchievementDescription*>::New(0));
        return;
    }
    descriptionsCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_LoadAchievementDescriptions)();
}

void GameCenterPlatform::ReportProgress(System::String* id, double progress, BoolCallback* callback) {
    if (!VerifyAuthentication()) {
        ScriptNullCheck(callback)->Invoke(false);
        return;
    }
    progressCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_ReportProgress)(id, progress);
}

void GameCenterPlatform::LoadAchievements(AchievementsCallback* callback) {
    if (!VerifyAuthentication()) {
        ScriptNullCheck(callback)->Invoke(System::ArrayOf<Achievement*>::New(0));
        return;
    }
    achievementsCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_LoadAchievements)();
}

void GameCenterPlatform::ReportScore(int64_t score, System::String* board, BoolCallback* callback) {
    if (!VerifyAuthentication()) {
        ScriptNullCheck(callback)->Invoke(false);
        return;
    }
    scoreCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_ReportScore)(score, board);
}

void GameCenterPlatform::LoadScores(System::String* category, ScoresCallback* callback) {
    if (!VerifyAuthentication()) {
        ScriptNullCheck(callback)->Invoke(System::ArrayOf<Score*>::New(0));
        return;
    }
    scoresCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_LoadScores)(category);
}

void GameCenterPlatform::LoadScores(System::Object* board, BoolCallback* callback) {
    if (!VerifyAuthentication()) {
        ScriptNullCheck(callback)->Invoke(false);
        return;
    }
    leaderboardCallback = callback;
    Leaderboard* generic = AsLeaderboard(board);
    auto* load = new GcLeaderboard(generic);
    leaderboards->Add(load);
    Texts* filter = ScriptNullCheck(generic)->GetUserFilter();
    if (filter != nullptr && Length(filter) > 0) {
        load->Internal_LoadScoresWithUsers(generic->id, generic->timeScope, filter);
    } else {
        load->Internal_LoadScores(generic->id, generic->range.from, generic->range.count, generic->userScope,
                                  generic->timeScope);
    }
}

bool GameCenterPlatform::GetLoading(System::Object* board) {
    if (!VerifyAuthentication()) {
        return false;
    }
    Leaderboard* generic = AsLeaderboard(board);
    for (int32_t i = 0; i < leaderboards->get_Count(); ++i) {
        GcLeaderboard* load = leaderboards->get_Item(i);
        if (load->Contains(generic)) {
            return load->Loading();
        }
    }
    return false;
}

void GameCenterPlatform::ShowAchievementsUI() {
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_ShowAchievementsUI)();
}

void GameCenterPlatform::ShowLeaderboardUI() {
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_ShowLeaderboardUI)();
}

void GameCenterPlatform::ShowLeaderboardUI(System::String* leaderboardID, int32_t timeScope) {
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_ShowSpecificLeaderboardUI)(leaderboardID, timeScope);
}

void GameCenterPlatform::LoadUsers(Texts* userIDs, UsersCallback* callback) {
    if (!VerifyAuthentication()) {
        ScriptNullCheck(callback)->Invoke(Profiles::New(0));
        return;
    }
    usersCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_LoadUsers)(userIDs);
}

void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback) {
    resetCallback = callback;
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_ResetAllAchievements)();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value) {
    SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_ShowDefaultAchievementBanner)(ToScriptBool(value));
}

Leaderboard* GameCenterPlatform::CreateLeaderboard() {
    return new Leaderboard();
}

Achievement* GameCenterPlatform::CreateAchievement() {
    return new Achievement();
}

// --- Called by the native service.

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result) {
    PopulateLocalUser();
    if (authenticateCallback != nullptr) {
        BoolCallback* callback = authenticateCallback;
        callback->Invoke(result == 1);
        authenticateCallback = nullptr;
    }
}

void GameCenterPlatform::PopulateLocalUser() {
    // A sign-in answer may come before anything read the local user: it is made here then.
    if (localUser == nullptr) {
        localUser = new LocalUser();
    }
    localUser->SetAuthenticated(Authenticated());
    localUser->SetUserName(SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_UserName)());
    localUser->SetUserID(SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_UserID)());
    localUser->SetUnderage(SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_Underage)() != kScriptFalse);
    localUser->SetImage(SCRIPT_INTERNAL_CALL(GameCenterPlatform, Internal_UserImage)());
}

void GameCenterPlatform::SafeClearArray(Profiles*& array, int32_t size) {
    if (array == nullptr || Length(array) != size) {
        array = Profiles::New(size);
    }
}

void GameCenterPlatform::ClearFriends(int32_t size) {
    SafeClearArray(friends, size);
}

void GameCenterPlatform::ClearUsers(int32_t size) {
    SafeClearArray(users, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number) {
    data.AddToArray(friends, number);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number) {
    data.AddToArray(users, number);
}

void GameCenterPlatform::SafeSetUserImage(Profiles*& array, System::Object* texture, int32_t number) {
    if (array != nullptr && number >= 0 && number < Length(array) && array->Data()[number] != nullptr) {
        array->Data()[number]->SetImage(texture);
    } else {
        LogMessage("Failed to set user image: index out of range");
    }
}

void GameCenterPlatform::SetFriendImage(System::Object* texture, int32_t number) {
    SafeSetUserImage(friends, texture, number);
}

void GameCenterPlatform::SetUserImage(System::Object* texture, int32_t number) {
    SafeSetUserImage(users, texture, number);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result) {
    if (friends != nullptr) {
        if (localUser == nullptr) {
            localUser = new LocalUser();
        }
        localUser->SetFriends(friends);
    }
    if (friendsCallback != nullptr) {
        friendsCallback->Invoke(result == 1);
    }
}

void GameCenterPlatform::TriggerUsersCallbackWrapper() {
    if (usersCallback != nullptr) {
        usersCallback->Invoke(users);
    }
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size) {
    if (descriptionCache == nullptr || Length(descriptionCache) != size) {
        descriptionCache = System::ArrayOf<AchievementDescription*>::New(size);
    }
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number) {
    // The runtime's index check raises for a number outside the cache.
    (*ScriptNullCheck(descriptionCache))[number] = data.ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(System::Object* texture, int32_t number) {
    if (descriptionCache == nullptr || number < 0 || number >= Length(descriptionCache) ||
        descriptionCache->Data()[number] == nullptr) {
        LogMessage("Achievement description image could not be assigned: index out of range");
        return;
    }
    descriptionCache->Data()[number]->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback() {
    if (descriptionsCallback != nullptr && descriptionCache != nullptr) {
        if (Length(descriptionCache) == 0) {
            LogMessage("No achievement descriptions returned");
        }
        descriptionsCallback->Invoke(descriptionCache);
    }
}

void GameCenterPlatform::AchievementCallbackWrapper(System::ArrayOf<GcAchievementData>* result) {
    if (achievementsCallback == nullptr) {
        return;
    }
    int32_t count = result == nullptr ? 0 : Length(result);
    if (count == 0) {
        LogMessage("No achievements returned");
    }
    auto* achievements = System::ArrayOf<Achievement*>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        achievements->Data()[i] = result->Data()[i].ToAchievement();
    }
    achievementsCallback->Invoke(achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(bool success) {
    if (progressCallback != nullptr) {
        progressCallback->Invoke(success);
    }
}

void GameCenterPlatform::ScoreCallbackWrapper(bool success) {
    if (scoreCallback != nullptr) {
        scoreCallback->Invoke(success);
    }
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(System::ArrayOf<GcScoreData>* result) {
    if (scoresCallback == nullptr) {
        return;
    }
    int32_t count = result == nullptr ? 0 : Length(result);
    auto* scores = System::ArrayOf<Score*>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        scores->Data()[i] = result->Data()[i].ToScore();
    }
    scoresCallback->Invoke(scores);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(bool success) {
    if (leaderboardCallback != nullptr) {
        leaderboardCallback->Invoke(success);
    }
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result) {
    if (resetCallback != nullptr) {
        resetCallback->Invoke(result);
    }
}

void RegisterGameCenterClasses(ScriptImage* engine) {
    RegisterSocialPlatformClasses(engine);
    constexpr const char* kNamespace = "RododOzavud.SocialPlatforms.GameCenter";
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    constexpr uint16_t kPrivateStatic = ScriptMethodFlags::kPrivate | ScriptMethodFlags::kStatic;
    constexpr uint16_t kStaticField = ScriptFieldFlags::kPrivate | ScriptFieldFlags::kStatic;
    using P = GameCenterPlatform;

    ScriptClassBuilder<GcUserProfileData>(engine, kNamespace, "GcUserProfileData")
        .Field("userName", SCRIPT_FIELD(GcUserProfileData, userName))
        .Field("userID", SCRIPT_FIELD(GcUserProfileData, userID))
        .Field("isFriend", SCRIPT_FIELD(GcUserProfileData, isFriend))
        .Field("image", SCRIPT_FIELD(GcUserProfileData, image));
    ScriptClassBuilder<GcAchievementDescriptionData>(engine, kNamespace, "GcAchievementDescriptionData")
        .Field("m_Identifier", SCRIPT_FIELD(GcAchievementDescriptionData, m_Identifier))
        .Field("m_Title", SCRIPT_FIELD(GcAchievementDescriptionData, m_Title))
        .Field("m_Image", SCRIPT_FIELD(GcAchievementDescriptionData, m_Image))
        .Field("m_AchievedDescription", SCRIPT_FIELD(GcAchievementDescriptionData, m_AchievedDescription))
        .Field("m_UnachievedDescription", SCRIPT_FIELD(GcAchievementDescriptionData, m_UnachievedDescription))
        .Field("m_Hidden", SCRIPT_FIELD(GcAchievementDescriptionData, m_Hidden))
        .Field("m_MaximumPoints", SCRIPT_FIELD(GcAchievementDescriptionData, m_MaximumPoints));
    ScriptClassBuilder<GcAchievementData>(engine, kNamespace, "GcAchievementData")
        .Field("m_Identifier", SCRIPT_FIELD(GcAchievementData, m_Identifier))
        .Field("m_PercentComplete", SCRIPT_FIELD(GcAchievementData, m_PercentComplete))
        .Field("m_Completed", SCRIPT_FIELD(GcAchievementData, m_Completed))
        .Field("m_Hidden", SCRIPT_FIELD(GcAchievementData, m_Hidden))
        .Field("m_LastReportedDate", SCRIPT_FIELD(GcAchievementData, m_LastReportedDate));
    ScriptClassBuilder<GcScoreData>(engine, kNamespace, "GcScoreData")
        .Field("m_LeaderboardID", SCRIPT_FIELD(GcScoreData, m_LeaderboardID))
        .Field("m_ValueLow", SCRIPT_FIELD(GcScoreData, m_ValueLow))
        .Field("m_ValueHigh", SCRIPT_FIELD(GcScoreData, m_ValueHigh))
        .Field("m_Date", SCRIPT_FIELD(GcScoreData, m_Date))
        .Field("m_FormattedValue", SCRIPT_FIELD(GcScoreData, m_FormattedValue))
        .Field("m_PlayerID", SCRIPT_FIELD(GcScoreData, m_PlayerID))
        .Field("m_Rank", SCRIPT_FIELD(GcScoreData, m_Rank));
    ScriptClassBuilder<GcLeaderboard>(engine, kNamespace, "GcLeaderboard")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_InternalLeaderboard", SCRIPT_FIELD(GcLeaderboard, m_InternalLeaderboard), ScriptFieldFlags::kPrivate)
        .Field("m_GenericLeaderboard", SCRIPT_FIELD(GcLeaderboard, m_GenericLeaderboard), ScriptFieldFlags::kPrivate)
        .Method<&GcLeaderboard::SetScores>("SetScores")
        .Method<&GcLeaderboard::SetLocalScore>("SetLocalScore")
        .Method<&GcLeaderboard::SetMaxRange>("SetMaxRange")
        .Method<&GcLeaderboard::SetTitle>("SetTitle")
        .Method<&GcLeaderboard::Loading>("Loading")
        .Method<&GcLeaderboard::Dispose>("Dispose");
    ScriptClassBuilder<GameCenterPlatform>(engine, kNamespace, "GameCenterPlatform")
        .Flags(ScriptClassFlags::kSealed)
        .StaticField("authenticateCallback", &P::authenticateCallback, kStaticField)
        .StaticField("friendsCallback", &P::friendsCallback, kStaticField)
        .StaticField("descriptionsCallback", &P::descriptionsCallback, kStaticField)
        .StaticField("achievementsCallback", &P::achievementsCallback, kStaticField)
        .StaticField("progressCallback", &P::progressCallback, kStaticField)
        .StaticField("scoreCallback", &P::scoreCallback, kStaticField)
        .StaticField("scoresCallback", &P::scoresCallback, kStaticField)
        .StaticField("leaderboardCallback", &P::leaderboardCallback, kStaticField)
        .StaticField("usersCallback", &P::usersCallback, kStaticField)
        .StaticField("descriptionCache", &P::descriptionCache, kStaticField)
        .StaticField("friends", &P::friends, kStaticField)
        .StaticField("users", &P::users, kStaticField)
        .StaticField("resetCallback", &P::resetCallback, kStaticField)
        .StaticField("m_LocalUser", &P::localUser, kStaticField)
        .StaticField("m_GcBoards", &P::leaderboards, kStaticField)
        .Method<&P::Authenticate>("Authenticate", kStatic)
        .Method<&P::LoadFriends>("LoadFriends", kStatic)
        .Method<&P::get_localUser>("get_localUser", kStatic)
        .Method<&P::LoadAchievementDescriptions>("LoadAchievementDescriptions", kStatic)
        .Method<&P::ReportProgress>("ReportProgress", kStatic)
        .Method<&P::LoadAchievements>("LoadAchievements", kStatic)
        .Method<&P::ReportScore>("ReportScore", kStatic)
        .Method<static_cast<void (*)(System::String*, P::ScoresCallback*)>(&P::LoadScores)>("LoadScores", kStatic)
        .Method<static_cast<void (*)(System::Object*, P::BoolCallback*)>(&P::LoadScores)>("LoadScores", kStatic)
        .Method<&P::GetLoading>("GetLoading", kStatic)
        .Method<&P::ShowAchievementsUI>("ShowAchievementsUI", kStatic)
        .Method<static_cast<void (*)()>(&P::ShowLeaderboardUI)>("ShowLeaderboardUI", kStatic)
        .Method<static_cast<void (*)(System::String*, int32_t)>(&P::ShowLeaderboardUI)>("ShowLeaderboardUI", kStatic)
        .Method<&P::LoadUsers>("LoadUsers", kStatic)
        .Method<&P::ResetAllAchievements>("ResetAllAchievements", kStatic)
        .Method<&P::ShowDefaultAchievementCompletionBanner>("ShowDefaultAchievementCompletionBanner", kStatic)
        .Method<&P::CreateLeaderboard>("CreateLeaderboard", kStatic)
        .Method<&P::CreateAchievement>("CreateAchievement", kStatic)
        .Method<&P::VerifyAuthentication>("VerifyAuthentication", kPrivateStatic)
        .Method<&P::AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper", kPrivateStatic)
        .Method<&P::PopulateLocalUser>("PopulateLocalUser", kPrivateStatic)
        .Method<&P::ClearFriends>("ClearFriends", kPrivateStatic)
        .Method<&P::ClearUsers>("ClearUsers", kPrivateStatic)
        .Method<&P::SetFriends>("SetFriends", kPrivateStatic)
        .Method<&P::SetUser>("SetUser", kPrivateStatic)
        .Method<&P::SetFriendImage>("SetFriendImage", kPrivateStatic)
        .Method<&P::SetUserImage>("SetUserImage", kPrivateStatic)
        .Method<&P::TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper", kPrivateStatic)
        .Method<&P::TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper", kPrivateStatic)
        .Method<&P::ClearAchievementDescriptions>("ClearAchievementDescriptions", kPrivateStatic)
        .Method<&P::SetAchievementDescription>("SetAchievementDescription", kPrivateStatic)
        .Method<&P::SetAchievementDescriptionImage>("SetAchievementDescriptionImage", kPrivateStatic)
        .Method<&P::TriggerAchievementDescriptionCallback>("TriggerAchievementDescriptionCallback", kPrivateStatic)
        .Method<&P::AchievementCallbackWrapper>("AchievementCallbackWrapper", kPrivateStatic)
        .Method<&P::ProgressCallbackWrapper>("ProgressCallbackWrapper", kPrivateStatic)
        .Method<&P::ScoreCallbackWrapper>("ScoreCallbackWrapper", kPrivateStatic)
        .Method<&P::ScoreLoaderCallbackWrapper>("ScoreLoaderCallbackWrapper", kPrivateStatic)
        .Method<&P::LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper", kPrivateStatic)
        .Method<&P::TriggerResetAchievementCallback>("TriggerResetAchievementCallback", kPrivateStatic)
        .Method<&P::SafeSetUserImage>("SafeSetUserImage", kPrivateStatic);
    GameCenterPlatform::ResetStaticState();
}

} // namespace RododOzavud::SocialPlatforms::GameCenter
