// Achievements, scores, leaderboards and the game-centre views. Achievement progress goes through a cache
// that never lowers it; the cache takes a new progress only once its report succeeded, so a failed report
// is sent again by a later equal report.

#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Platform/GameCenter/GameCenterInternal.h"
#include "Runtime/Platform/GameCenter/GameCenterInternalCalls.h"
#include "Runtime/Platform/GameCenter/GameCenterService.h"

#include <map>
#include <memory>
#include <mutex>

using RododOzavud::SocialPlatforms::GameCenter::GcAchievementData;
using RododOzavud::SocialPlatforms::GameCenter::GcAchievementDescriptionData;
using RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard;
using RododOzavud::SocialPlatforms::GameCenter::GcScoreData;

namespace {

using Cache = std::map<std::string, GameKit::GKAchievementRef>;

// Changed by internal calls and completions: under one lock.
std::mutex gAchievementMutex;
std::unique_ptr<Cache> gCache; // null until the first successful load or report
std::atomic<bool> gShowsCompletionBanner{false};

void Log(const std::string& text) {
    LogToConsoleF("%s", text.c_str());
}

std::string Describe(const GameKit::GKErrorRef& error) {
    return error == nullptr ? std::string() : error->localizedDescription;
}

std::unique_ptr<Cache> CacheOf(const std::vector<GameKit::GKAchievementRef>& achievements) {
    auto cache = std::make_unique<Cache>();
    for (const GameKit::GKAchievementRef& achievement : achievements) {
        (*cache)[achievement->identifier.value_or("")] = achievement;
    }
    return cache;
}

void FillScore(GcScoreData& record, const GameKit::GKScore& score) {
    record.m_LeaderboardID = GameCenterText(score.leaderboardIdentifier);
    record.m_ValueLow = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value)));
    record.m_ValueHigh = static_cast<int32_t>(score.value >> 32);
    record.m_Date = GameCenterSeconds(score.date);
    record.m_FormattedValue = GameCenterText(score.formattedValue);
    record.m_PlayerID = GameCenterText(score.playerID);
    record.m_Rank = score.rank;
}

void CallOwner(GcLeaderboard* owner, const char* method, ScriptingArguments& arguments) {
    ScriptingInvocation invocation(owner->GetClass(), method);
    if (invocation.method == nullptr) {
        return;
    }
    invocation.object = owner;
    invocation.Arguments() = arguments;
    invocation.Invoke();
}

} // namespace

// The native half of one script GcLeaderboard's score load. A lookup completion may still arrive after
// Dispose: it shares the leaderboard slot and finds it closed.
struct GcLeaderboardSlot {
    std::mutex mutex;
    bool open = true;
    GameKit::GKLeaderboardRef leaderboard;
};
struct GcLeaderboardNative {
    std::shared_ptr<GcLeaderboardSlot> slot = std::make_shared<GcLeaderboardSlot>();
};

class AchievementWrapper;
class LeaderboardWrapper;

namespace {

std::mutex gViewMutex;
std::shared_ptr<AchievementWrapper> gAchievementOwner;
std::shared_ptr<LeaderboardWrapper> gLeaderboardOwner;

// J: loads the leaderboard's scores; an owner gets the owner calls, none the top-score answer.
void LoadScores(const GameKit::GKLeaderboardRef& leaderboard, ScriptGCHandle owner) {
    GetGameKit()->LoadScores(leaderboard, [leaderboard, owner](GameKit::GKScoreList scores, GameKit::GKErrorRef error) {
        WithScriptThread([&] {
            const int32_t count = scores ? static_cast<int32_t>(scores->size()) : 0;
            auto* owned = static_cast<GcLeaderboard*>(ScriptGCHandleGetTarget(owner));
            if (error != nullptr) {
                Log("Failed to load scores " + Describe(error) + "\n");
                if (owner != 0) {
                    QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
                } else {
                    ScriptingArguments arguments;
                    arguments.AddArray(System::ArrayOf<GcScoreData>::New(0));
                    InvokeGameCenterPlatform("ScoreLoaderCallbackWrapper", arguments);
                }
                return;
            }
            auto* array = System::ArrayOf<GcScoreData>::New(count);
            for (int32_t i = 0; i < count; ++i) {
                const GameKit::GKScore& score = *(*scores)[i];
                Log("Nr " + std::to_string(i) + ": " + score.playerID.value_or("") + " - " +
                    score.formattedValue.value_or("") + " - " + std::to_string(score.date) + "\n");
                FillScore(array->Data()[i], score);
            }
            if (owner == 0) {
                ScriptingArguments arguments;
                arguments.AddArray(array);
                InvokeGameCenterPlatform("ScoreLoaderCallbackWrapper", arguments);
                return;
            }
            if (owned != nullptr) {
                ScriptingArguments scoresArgument;
                scoresArgument.AddArray(array);
                CallOwner(owned, "SetScores", scoresArgument);
                if (leaderboard->localPlayerScore != nullptr) {
                    GcScoreData local;
                    FillScore(local, *leaderboard->localPlayerScore);
                    ScriptingArguments localArgument;
                    localArgument.AddStruct(&local);
                    CallOwner(owned, "SetLocalScore", localArgument);
                }
                ScriptingArguments rangeArgument;
                rangeArgument.AddInt(static_cast<int32_t>(leaderboard->maxRange));
                CallOwner(owned, "SetMaxRange", rangeArgument);
                ScriptingArguments titleArgument;
                titleArgument.AddString(leaderboard->title.value_or("").c_str());
                CallOwner(owned, "SetTitle", titleArgument);
            }
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
        });
        if (owner != 0) {
            // The completion's own weak handle to the owner.
            ScriptGCHandleFree(owner);
        }
    });
}

void Configure(GameKit::GKLeaderboard& leaderboard, const std::string& identifier, int32_t timeScope,
               int32_t playerScope, int32_t from, int32_t count) {
    leaderboard.identifier = identifier;
    leaderboard.timeScope = timeScope;
    leaderboard.playerScope = playerScope;
    leaderboard.range = GameKit::GKRange{from, count};
}

GcLeaderboardNative* NewNativeRecord(GcLeaderboard* self) {
    auto* record = new GcLeaderboardNative();
    self->m_InternalLeaderboard = record;
    return record;
}

} // namespace

// The achievement class methods and the owner of the achievements view.
class AchievementWrapper final : public GameKit::GKGameCenterControllerDelegate,
                                 public std::enable_shared_from_this<AchievementWrapper> {
public:
    static void loadAchievementDescriptions();
    static void loadAchievements();
    static void reportProgress(double progress, const std::string& identifier);
    static void reportProgressWithCache(double progress, const std::string& identifier);
    static void reportSingleAchievement(const GameKit::GKAchievementRef& achievement, double progress);

    void showAchievementsUI();
    void gameCenterViewControllerDidFinish(const GameKit::GKViewControllerRef& controller) override;

    GameKit::GKViewControllerRef m_AchievementsView;
};

class LeaderboardWrapper final : public GameKit::GKGameCenterControllerDelegate {
public:
    void showLeaderboardUI(const std::string* identifier, int32_t timeScope);
    void gameCenterViewControllerDidFinish(const GameKit::GKViewControllerRef& controller) override;

    GameKit::GKViewControllerRef m_LeaderboardController;
};

void AchievementWrapper::loadAchievementDescriptions() {
    GameKit::GameKitFramework* kit = GetGameKit();
    if (!GetGKAchievementDescriptionClass()) {
        return;
    }
    kit->LoadAchievementDescriptions(
        [](std::optional<std::vector<GameKit::GKAchievementDescriptionRef>> list, GameKit::GKErrorRef error) {
            if (error != nullptr) {
                Log("Failed to load achievement descriptions " + Describe(error) + "\n");
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallbackNoArg("TriggerAchievementDescriptionCallback");
                return;
            }
            const int32_t count = list ? static_cast<int32_t>(list->size()) : 0;
            InvokeGameCenterPlatformInt("ClearAchievementDescriptions", count);
            if (count == 0) {
                QueueGameCenterCallbackNoArg("TriggerAchievementDescriptionCallback");
                return;
            }
            // The images of this load count together; a failed image counts too.
            auto arrived = std::make_shared<std::atomic<int32_t>>(0);
            for (int32_t i = 0; i < count; ++i) {
                const GameKit::GKAchievementDescriptionRef& description = (*list)[i];
                WithScriptThread([&] {
                    GcAchievementDescriptionData record;
                    record.m_Identifier = GameCenterText(description->identifier);
                    record.m_Title = GameCenterText(description->title);
                    record.m_AchievedDescription = GameCenterText(description->achievedDescription);
                    record.m_UnachievedDescription = GameCenterText(description->unachievedDescription);
                    record.m_Hidden = description->isHidden ? 1 : 0;
                    record.m_MaximumPoints = description->maximumPoints;
                    ScriptingArguments arguments;
                    arguments.AddStruct(&record);
                    arguments.AddInt(i);
                    InvokeGameCenterPlatform("SetAchievementDescription", arguments);
                });
                GetGameKit()->LoadDescriptionImage(
                    description, [arrived, count, i](GameKit::GKImageRef image, GameKit::GKErrorRef imageError) {
                        const int32_t now = arrived->fetch_add(1) + 1;
                        if (imageError == nullptr && image != nullptr) {
                            WithScriptThread([&] {
                                ScriptingArguments arguments;
                                arguments.AddObject(TextureScriptObject(MakeTextureFromImage(*image)));
                                arguments.AddInt(i);
                                InvokeGameCenterPlatform("SetAchievementDescriptionImage", arguments);
                            });
                        }
                        if (now == count) {
                            QueueGameCenterCallbackNoArg("TriggerAchievementDescriptionCallback");
                        }
                    });
            }
        });
}

void AchievementWrapper::loadAchievements() {
    GameKit::GameKitFramework* kit = GetGameKit();
    if (!GetGKAchievementClass()) {
        return;
    }
    kit->LoadAchievements([](std::optional<std::vector<GameKit::GKAchievementRef>> list, GameKit::GKErrorRef error) {
        WithScriptThread([&] {
            if (error != nullptr) {
                Log("Failed to load achievements " + Describe(error) + "\n");
                ScriptingArguments arguments;
                arguments.AddArray(System::ArrayOf<GcAchievementData>::New(0));
                InvokeGameCenterPlatform("AchievementCallbackWrapper", arguments);
                return;
            }
            std::vector<GameKit::GKAchievementRef> achievements =
                list.value_or(std::vector<GameKit::GKAchievementRef>());
            const int32_t count = static_cast<int32_t>(achievements.size());
            auto* array = System::ArrayOf<GcAchievementData>::New(count);
            for (int32_t i = 0; i < count; ++i) {
                const GameKit::GKAchievement& achievement = *achievements[i];
                Log("Nr " + std::to_string(i) + ": " + achievement.identifier.value_or("") + " - " +
                    std::to_string(achievement.isCompleted() ? 1 : 0) + " - " +
                    std::to_string(achievement.lastReportedDate) + "\n");
                GcAchievementData& record = array->Data()[i];
                record.m_Identifier = GameCenterText(achievement.identifier);
                record.m_PercentComplete = achievement.percentComplete;
                record.m_Completed = achievement.isCompleted() ? 1 : 0;
                record.m_Hidden = achievement.isHidden ? 1 : 0;
                record.m_LastReportedDate = GameCenterSeconds(achievement.lastReportedDate);
            }
            {
                std::lock_guard<std::mutex> lock(gAchievementMutex);
                gCache = CacheOf(achievements);
            }
            ScriptingArguments arguments;
            arguments.AddArray(array);
            InvokeGameCenterPlatform("AchievementCallbackWrapper", arguments);
        });
    });
}

void AchievementWrapper::reportProgress(double progress, const std::string& identifier) {
    bool cached;
    {
        std::lock_guard<std::mutex> lock(gAchievementMutex);
        cached = gCache != nullptr;
    }
    if (cached) {
        reportProgressWithCache(progress, identifier);
        return;
    }
    GameKit::GameKitFramework* kit = GetGameKit();
    if (!GetGKAchievementClass()) {
        return;
    }
    kit->LoadAchievements(
        [progress, identifier](std::optional<std::vector<GameKit::GKAchievementRef>> list, GameKit::GKErrorRef error) {
            if (error != nullptr) {
                // No report was made: the script side hears false.
                QueueGameCenterCallback("ProgressCallbackWrapper", 0);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(gAchievementMutex);
                if (gCache == nullptr) {
                    gCache = CacheOf(list.value_or(std::vector<GameKit::GKAchievementRef>()));
                }
            }
            reportProgressWithCache(progress, identifier);
        });
}

void AchievementWrapper::reportProgressWithCache(double progress, const std::string& identifier) {
    GameKit::GKAchievementRef report;
    {
        std::lock_guard<std::mutex> lock(gAchievementMutex);
        auto found = gCache->find(identifier);
        if (found != gCache->end()) {
            const GameKit::GKAchievement& cached = *found->second;
            if (cached.percentComplete < 100.0 && progress > cached.percentComplete) {
                // A copy is reported; the cached one takes the progress once the report succeeded.
                report = std::make_shared<GameKit::GKAchievement>(cached);
            }
        } else {
            report = std::make_shared<GameKit::GKAchievement>();
            report->identifier = identifier;
        }
        if (report != nullptr) {
            report->percentComplete = progress;
            report->showsCompletionBanner = gShowsCompletionBanner.load();
        }
    }
    if (report == nullptr) {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        return;
    }
    reportSingleAchievement(report, progress);
}

void AchievementWrapper::reportSingleAchievement(const GameKit::GKAchievementRef& achievement, double progress) {
    try {
        GetGameKit()->ReportAchievement(achievement, [achievement, progress](GameKit::GKErrorRef error) {
            if (error == nullptr) {
                std::lock_guard<std::mutex> lock(gAchievementMutex);
                const std::string id = achievement->identifier.value_or("");
                auto found = gCache->find(id);
                if (found == gCache->end()) {
                    (*gCache)[id] = achievement;
                } else if (found->second->percentComplete < progress) {
                    found->second->percentComplete = progress;
                    found->second->showsCompletionBanner = achievement->showsCompletionBanner;
                }
            }
            QueueGameCenterCallback("ProgressCallbackWrapper", error == nullptr ? 1 : 0);
        });
    } catch (const GameKit::GKPlatformException&) {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
    }
}

void AchievementWrapper::showAchievementsUI() {
    m_AchievementsView = GetGKGameCenterViewControllerClass() ? GetGameKit()->NewGameCenterViewController() : nullptr;
    if (m_AchievementsView == nullptr) {
        return;
    }
    m_AchievementsView->gameCenterDelegate = this;
    m_AchievementsView->viewState = 1;
    if (GameKit::GameKitViewHost* root = GameCenterRootViewHost()) {
        root->PresentViewController(m_AchievementsView, true);
    }
    SetPlayerFocus(false);
}

void AchievementWrapper::gameCenterViewControllerDidFinish(const GameKit::GKViewControllerRef& controller) {
    std::shared_ptr<AchievementWrapper> keep;
    {
        std::lock_guard<std::mutex> lock(gViewMutex);
        keep = std::move(gAchievementOwner);
    }
    if (GameKit::GameKitViewHost* root = GameCenterRootViewHost()) {
        root->DismissViewController(controller, true);
    }
    SetPlayerFocus(true);
}

void LeaderboardWrapper::showLeaderboardUI(const std::string*, int32_t) {
    m_LeaderboardController =
        GetGKGameCenterViewControllerClass() ? GetGameKit()->NewGameCenterViewController() : nullptr;
    if (m_LeaderboardController == nullptr) {
        return;
    }
    m_LeaderboardController->gameCenterDelegate = this;
    m_LeaderboardController->viewState = 0;
    if (GameKit::GameKitViewHost* root = GameCenterRootViewHost()) {
        root->PresentViewController(m_LeaderboardController, true);
    }
    SetPlayerFocus(false);
}

void LeaderboardWrapper::gameCenterViewControllerDidFinish(const GameKit::GKViewControllerRef& controller) {
    std::shared_ptr<LeaderboardWrapper> keep;
    {
        std::lock_guard<std::mutex> lock(gViewMutex);
        keep = std::move(gLeaderboardOwner);
    }
    if (GameKit::GameKitViewHost* root = GameCenterRootViewHost()) {
        root->DismissViewController(controller, true);
    }
    SetPlayerFocus(true);
}

void ResetGameCenterAchievementsForTests() {
    {
        std::lock_guard<std::mutex> lock(gAchievementMutex);
        gCache.reset();
    }
    gShowsCompletionBanner = false;
    std::lock_guard<std::mutex> lock(gViewMutex);
    gAchievementOwner.reset();
    gLeaderboardOwner.reset();
}

namespace GameCenterBindings {

void Internal_LoadAchievementDescriptions() {
    GetGameCenterState();
    AchievementWrapper::loadAchievementDescriptions();
}

void Internal_LoadAchievements() {
    GetGameCenterState();
    AchievementWrapper::loadAchievements();
}

void Internal_ReportProgress(System::String* id, double progress) {
    GetGameCenterState();
    AchievementWrapper::reportProgress(progress, GameCenterArgument(id));
}

void Internal_ResetAllAchievements() {
    GetGameCenterState();
    if (GameKit::GameKitFramework* kit = GetGameKit(); GetGKAchievementClass()) {
        kit->ResetAchievements([](GameKit::GKErrorRef error) {
            if (error == nullptr) {
                // A reset progress starts again from nothing: the cache forgets what it held.
                std::lock_guard<std::mutex> lock(gAchievementMutex);
                if (gCache != nullptr) {
                    gCache->clear();
                }
            }
            QueueGameCenterCallback("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
        });
    }
}

void Internal_ShowDefaultAchievementBanner(ScriptBool value) {
    gShowsCompletionBanner = value != kScriptFalse;
}

void Internal_ReportScore(int64_t score, System::String* category) {
    GetGameCenterState();
    GameKit::GameKitFramework* kit = GetGameKit();
    if (!GetGKScoreClass()) {
        return;
    }
    auto made = std::make_shared<GameKit::GKScore>();
    made->leaderboardIdentifier = GameCenterArgument(category);
    made->value = score;
    kit->ReportScores({made}, [](GameKit::GKErrorRef error) {
        QueueGameCenterCallback("ScoreCallbackWrapper", error == nullptr ? 1 : 0);
    });
}

void Internal_LoadScores(System::String* category) {
    GetGameCenterState();
    if (!GetGKLeaderboardClass()) {
        return;
    }
    auto leaderboard = std::make_shared<GameKit::GKLeaderboard>();
    Configure(*leaderboard, GameCenterArgument(category), 2, leaderboard->playerScope, 1, 1);
    LoadScores(leaderboard, 0);
}

void Internal_ShowAchievementsUI() {
    std::shared_ptr<AchievementWrapper> owner;
    {
        std::lock_guard<std::mutex> lock(gViewMutex);
        if (gAchievementOwner == nullptr) {
            gAchievementOwner = std::make_shared<AchievementWrapper>();
        }
        owner = gAchievementOwner;
    }
    owner->showAchievementsUI();
}

void Internal_ShowLeaderboardUI() {
    std::shared_ptr<LeaderboardWrapper> owner;
    {
        std::lock_guard<std::mutex> lock(gViewMutex);
        if (gLeaderboardOwner == nullptr) {
            gLeaderboardOwner = std::make_shared<LeaderboardWrapper>();
        }
        owner = gLeaderboardOwner;
    }
    owner->showLeaderboardUI(nullptr, 2);
}

void Internal_ShowSpecificLeaderboardUI(System::String* leaderboardID, int32_t timeScope) {
    std::shared_ptr<LeaderboardWrapper> owner;
    {
        std::lock_guard<std::mutex> lock(gViewMutex);
        if (gLeaderboardOwner == nullptr) {
            gLeaderboardOwner = std::make_shared<LeaderboardWrapper>();
        }
        owner = gLeaderboardOwner;
    }
    const std::string identifier = GameCenterArgument(leaderboardID);
    owner->showLeaderboardUI(&identifier, timeScope);
}

void GcLeaderboard_Internal_LoadScores(GcLeaderboard* self, System::String* category, int32_t from, int32_t count,
                                       int32_t playerScope, int32_t timeScope) {
    GcLeaderboardNative* record = NewNativeRecord(ScriptNullCheck(self));
    if (!GetGKLeaderboardClass()) {
        return;
    }
    auto leaderboard = std::make_shared<GameKit::GKLeaderboard>();
    Configure(*leaderboard, GameCenterArgument(category), timeScope, playerScope, from, count);
    {
        std::lock_guard<std::mutex> lock(record->slot->mutex);
        record->slot->leaderboard = leaderboard;
    }
    LoadScores(leaderboard, ScriptGCHandleNewWeak(self));
}

void GcLeaderboard_Internal_LoadScoresWithUsers(GcLeaderboard* self, System::String* category, int32_t timeScope,
                                                Texts* userIDs) {
    GcLeaderboardNative* record = NewNativeRecord(ScriptNullCheck(self));
    GameKit::GameKitFramework* kit = GetGameKit();
    if (!GetGKPlayerClass() || !GetGKLeaderboardClass()) {
        return;
    }
    std::vector<std::string> ids = GameCenterIdentifiers(userIDs);
    const std::string identifier = GameCenterArgument(category);
    ScriptGCHandle owner = ScriptGCHandleNewWeak(self);
    std::shared_ptr<GcLeaderboardSlot> slot = record->slot;
    kit->LoadPlayersForIdentifiers(
        ids, [slot, owner, identifier, timeScope](GameKit::GKPlayerList players, GameKit::GKErrorRef error) {
            auto leaderboard = std::make_shared<GameKit::GKLeaderboard>();
            if (error != nullptr) {
                Log("Failed to init leaderboard with player ids " + Describe(error) + "\n");
            } else {
                leaderboard->playerIDs.emplace();
                for (const GameKit::GKPlayerRef& player : players.value_or(std::vector<GameKit::GKPlayerRef>())) {
                    leaderboard->playerIDs->push_back(player->playerID.value_or(""));
                }
            }
            Configure(*leaderboard, identifier, timeScope, 0, 1, 10);
            {
                std::lock_guard<std::mutex> lock(slot->mutex);
                if (!slot->open) {
                    ScriptGCHandleFree(owner);
                    return;
                }
                slot->leaderboard = leaderboard;
            }
            LoadScores(leaderboard, owner);
        });
}

ScriptBool GcLeaderboard_Loading(GcLeaderboard* self) {
    auto* record = static_cast<GcLeaderboardNative*>(ScriptNullCheck(self)->m_InternalLeaderboard);
    if (record == nullptr) {
        return kScriptFalse;
    }
    std::lock_guard<std::mutex> lock(record->slot->mutex);
    return ToScriptBool(record->slot->leaderboard != nullptr && record->slot->leaderboard->isLoading);
}

void GcLeaderboard_Dispose(GcLeaderboard* self) {
    auto* record = static_cast<GcLeaderboardNative*>(ScriptNullCheck(self)->m_InternalLeaderboard);
    if (record == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(record->slot->mutex);
        record->slot->open = false;
        record->slot->leaderboard.reset();
    }
    self->m_InternalLeaderboard = nullptr;
    delete record;
}

} // namespace GameCenterBindings
