#pragma once

// The in-process game centre of the tests: a local player, other players by identifier with friend
// marks, photos as PNG bytes or errors, achievement descriptions with images, achievements, scores and
// leaderboards, report and reset outcomes, and view controllers recorded when presented. Every
// completion handler runs on the centre's own worker thread, in request order; photos may be held back
// and released one by one, so a test decides the order they arrive in.

#include "Platform/GameKit/GameKit.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace GameKit {

struct TestPhoto {
    GKImageRef image; // may be null
    GKErrorRef error; // may be null
};

struct TestPlayer {
    GKPlayerRef player;
    TestPhoto photo;
};

// A report the centre received, copied when it was handed over.
struct ReportedAchievement {
    std::string identifier;
    double percentComplete = 0.0;
    bool showsCompletionBanner = false;
};

// A score load the centre received: the leaderboard's settings when it was asked.
struct LoadedLeaderboard {
    Text identifier;
    int32_t timeScope = 0;
    int32_t playerScope = 0;
    GKRange range;
    std::optional<std::vector<std::string>> playerIDs;
};

class GameKitTestCenter final : public GameKitFramework {
public:
    GameKitTestCenter();
    ~GameKitTestCenter() override;

    // --- What the test sets up (before the service asks, or between asks).
    std::mutex& Lock() { return m_Mutex; }
    // Guarded by Lock().
    struct Setup {
        bool missingViewControllerClass = false;
        bool authenticated = false;
        bool underage = false;
        Text alias;
        Text playerID;
        TestPhoto localPhoto;
        std::map<std::string, TestPlayer> players;
        std::vector<std::string> friendIDs;
        GKErrorRef friendsError;
        GKErrorRef lookupError;
        bool holdPhotos = false;
        std::vector<GKAchievementDescriptionRef> descriptions;
        std::map<std::string, TestPhoto> descriptionImages; // by identifier; missing gives an error
        GKErrorRef descriptionsError;
        std::vector<GKAchievement> achievements;
        GKErrorRef achievementsError;
        GKErrorRef reportError;
        bool reportThrows = false;
        GKErrorRef resetError;
        GKErrorRef scoreReportError;
        std::map<std::string, std::vector<GKScore>> scores; // by leaderboard identifier
        GKErrorRef scoresError;
        std::optional<GKScore> localPlayerScore;
        uint32_t maxRange = 0;
        Text leaderboardTitle;
    } setup;

    // --- What the service asked (guarded by Lock()).
    struct Record {
        int32_t platformCalls = 0;
        int32_t photoRequests = 0;
        int32_t achievementLoads = 0;
        std::vector<ReportedAchievement> reports;
        int32_t resets = 0;
        std::vector<GKScore> reportedScores;
        std::vector<LoadedLeaderboard> leaderboards;
    } record;

    // Calls the installed sign-in handler on the worker, with a new sign-in view or none.
    void CallAuthenticateHandler(bool withView);
    bool HasAuthenticateHandler();
    // Photos held back (setup.holdPhotos) by player identifier, in request order.
    std::vector<std::string> HeldPhotos();
    // Sends the first held photo of that player.
    void ReleasePhoto(const std::string& playerID);
    // Waits until the worker has run everything posted so far.
    void WaitIdle();
    // While paused the worker runs nothing; what is posted waits.
    void PauseWorker();
    void ResumeWorker();

    // --- GameKitFramework.
    bool HasClass(const char* name) const override;
    bool IsAuthenticated() const override;
    bool IsUnderage() const override;
    Text LocalAlias() const override;
    Text LocalPlayerID() const override;
    void SetAuthenticateHandler(AuthenticateHandler handler) override;
    void LoadFriendPlayers(PlayersHandler handler) override;
    void LoadLocalPlayerPhoto(int32_t size, ImageHandler handler) override;
    void LoadPlayersForIdentifiers(std::vector<std::string> identifiers, PlayersHandler handler) override;
    void LoadPlayerPhoto(const GKPlayerRef& player, int32_t size, ImageHandler handler) override;
    void LoadAchievementDescriptions(DescriptionsHandler handler) override;
    void LoadDescriptionImage(const GKAchievementDescriptionRef& description, ImageHandler handler) override;
    void LoadAchievements(AchievementsHandler handler) override;
    void ReportAchievement(const GKAchievementRef& achievement, ErrorHandler handler) override;
    void ResetAchievements(ErrorHandler handler) override;
    void ReportScores(std::vector<GKScoreRef> scores, ErrorHandler handler) override;
    void LoadScores(const GKLeaderboardRef& leaderboard, ScoresHandler handler) override;
    GKViewControllerRef NewGameCenterViewController() override;

private:
    void Post(std::function<void()> work);
    void Run();
    // Counts a platform call; the caller holds the lock.
    void Count() { ++record.platformCalls; }

    mutable std::mutex m_Mutex;
    AuthenticateHandler m_AuthenticateHandler;
    std::vector<std::pair<std::string, std::function<void()>>> m_HeldPhotos;

    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
    std::deque<std::function<void()>> m_Queue;
    bool m_Running = false; // an item is being run
    bool m_Stopping = false;
    bool m_Paused = false;
    std::thread m_Worker;
};

// A root view controller that records what it presents and dismisses (main thread only).
class RecordingViewHost final : public GameKitViewHost {
public:
    void PresentViewController(const GKViewControllerRef& controller, bool animated) override {
        presented.push_back(controller);
        presentedAnimated = animated;
    }
    void DismissViewController(const GKViewControllerRef& controller, bool animated) override {
        dismissed.push_back(controller);
        dismissedAnimated = animated;
    }
    std::vector<GKViewControllerRef> presented;
    std::vector<GKViewControllerRef> dismissed;
    bool presentedAnimated = false;
    bool dismissedAnimated = false;
};

} // namespace GameKit
