#pragma once

// The game-centre framework the engine's game-centre service loads at run time. Linux has no game
// centre: until a framework is installed (the in-process test form, GameKitTestCenter.h) the framework is
// missing and every class lookup answers false. Platform objects are shared records; texts the platform
// may leave null are optional. Completion handlers may run on any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameKit {

using Text = std::optional<std::string>;

struct GKError {
    std::string localizedDescription;
};
using GKErrorRef = std::shared_ptr<const GKError>;

// A platform image: its size in points and its PNG encoding (empty when it has none).
struct GKImage {
    double width = 0.0;
    double height = 0.0;
    std::vector<uint8_t> pngData;
};
using GKImageRef = std::shared_ptr<const GKImage>;

struct GKPlayer {
    Text alias;
    Text playerID;
    bool isFriend = false;
};
using GKPlayerRef = std::shared_ptr<const GKPlayer>;
using GKPlayerList = std::optional<std::vector<GKPlayerRef>>;

struct GKAchievementDescription {
    Text identifier;
    Text title;
    Text achievedDescription;
    Text unachievedDescription;
    bool isHidden = false;
    int32_t maximumPoints = 0;
};
using GKAchievementDescriptionRef = std::shared_ptr<const GKAchievementDescription>;

// Changed by the engine on the main thread only; the framework copies what it reports.
struct GKAchievement {
    Text identifier;
    double percentComplete = 0.0;
    bool isHidden = false;
    double lastReportedDate = 0.0; // seconds since 1970-01-01 00:00:00
    bool showsCompletionBanner = false;
    bool isCompleted() const { return percentComplete >= 100.0; }
};
using GKAchievementRef = std::shared_ptr<GKAchievement>;

struct GKScore {
    Text leaderboardIdentifier;
    int64_t value = 0;
    double date = 0.0; // seconds since 1970-01-01 00:00:00
    Text formattedValue;
    Text playerID;
    int32_t rank = 0;
};
using GKScoreRef = std::shared_ptr<GKScore>;
using GKScoreList = std::optional<std::vector<GKScoreRef>>;

struct GKRange {
    int32_t location = 1;
    int32_t length = 25;
};

struct GKLeaderboard {
    Text identifier;
    int32_t timeScope = 2;
    int32_t playerScope = 0;
    GKRange range;
    // The player restriction: initWithPlayerIDs: or initWithPlayers:, none for a plain leaderboard.
    std::optional<std::vector<std::string>> playerIDs;
    // Filled by the framework when scores arrive; isLoading is read on any thread.
    std::atomic<bool> isLoading{false};
    GKScoreRef localPlayerScore;
    uint32_t maxRange = 0;
    Text title;
};
using GKLeaderboardRef = std::shared_ptr<GKLeaderboard>;

class GKGameCenterViewController;
using GKViewControllerRef = std::shared_ptr<GKGameCenterViewController>;

// The view's delegate: told on the main thread when the player closes the view.
class GKGameCenterControllerDelegate {
public:
    virtual ~GKGameCenterControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(const GKViewControllerRef& controller) = 0;
};

// A view controller the platform gives (the sign-in view) or the engine makes (the game-centre view).
class GKGameCenterViewController {
public:
    // 0 leaderboards, 1 achievements; -1 for the sign-in view.
    int32_t viewState = -1;
    GKGameCenterControllerDelegate* gameCenterDelegate = nullptr;
};

// What presents views: the application's root view controller.
class GameKitViewHost {
public:
    virtual ~GameKitViewHost() = default;
    virtual void PresentViewController(const GKViewControllerRef& controller, bool animated) = 0;
    virtual void DismissViewController(const GKViewControllerRef& controller, bool animated) = 0;
};

// A platform exception raised while an achievement is handed over.
struct GKPlatformException {
    std::string reason;
};

using AuthenticateHandler = std::function<void(GKViewControllerRef viewController, GKErrorRef error)>;
using PlayersHandler = std::function<void(GKPlayerList players, GKErrorRef error)>;
using ImageHandler = std::function<void(GKImageRef image, GKErrorRef error)>;
using DescriptionsHandler =
    std::function<void(std::optional<std::vector<GKAchievementDescriptionRef>> descriptions, GKErrorRef error)>;
using AchievementsHandler = std::function<void(std::optional<std::vector<GKAchievementRef>> list, GKErrorRef error)>;
using ErrorHandler = std::function<void(GKErrorRef error)>;
using ScoresHandler = std::function<void(GKScoreList scores, GKErrorRef error)>;

// The framework's classes and their operations.
class GameKitFramework {
public:
    virtual ~GameKitFramework() = default;

    // Whether the class of that name ("GKLocalPlayer", "GKGameCenterViewController", ...) exists.
    virtual bool HasClass(const char* name) const = 0;

    // The local player.
    virtual bool IsAuthenticated() const = 0;
    virtual bool IsUnderage() const = 0;
    virtual Text LocalAlias() const = 0;
    virtual Text LocalPlayerID() const = 0;
    // Kept for the life of the process; called again whenever the sign-in state changes.
    virtual void SetAuthenticateHandler(AuthenticateHandler handler) = 0;
    virtual void LoadFriendPlayers(PlayersHandler handler) = 0;
    virtual void LoadLocalPlayerPhoto(int32_t size, ImageHandler handler) = 0;

    // GKPlayer.
    virtual void LoadPlayersForIdentifiers(std::vector<std::string> identifiers, PlayersHandler handler) = 0;
    virtual void LoadPlayerPhoto(const GKPlayerRef& player, int32_t size, ImageHandler handler) = 0;

    // Achievements.
    virtual void LoadAchievementDescriptions(DescriptionsHandler handler) = 0;
    virtual void LoadDescriptionImage(const GKAchievementDescriptionRef& description, ImageHandler handler) = 0;
    virtual void LoadAchievements(AchievementsHandler handler) = 0;
    // May throw GKPlatformException.
    virtual void ReportAchievement(const GKAchievementRef& achievement, ErrorHandler handler) = 0;
    virtual void ResetAchievements(ErrorHandler handler) = 0;

    // Scores and leaderboards.
    virtual void ReportScores(std::vector<GKScoreRef> scores, ErrorHandler handler) = 0;
    // Sets isLoading until the handler has run.
    virtual void LoadScores(const GKLeaderboardRef& leaderboard, ScoresHandler handler) = 0;

    // Null when the view controller class is missing.
    virtual GKViewControllerRef NewGameCenterViewController() = 0;
};

// The framework as loaded at "/System/Library/Frameworks/GameKit.framework": null when it is missing,
// which is the case unless one was installed.
GameKitFramework* LoadGameKitBundle(const char* path);
// Installs the framework the next first load finds (null: missing again). For tests.
void InstallGameKitFramework(GameKitFramework* framework);

} // namespace GameKit
