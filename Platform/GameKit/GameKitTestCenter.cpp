#include "Platform/GameKit/GameKitTestCenter.h"

#include <algorithm>
#include <cstring>

namespace GameKit {

namespace {

GKErrorRef MissingImage() {
    static const GKErrorRef error = std::make_shared<GKError>(GKError{"The image could not be loaded."});
    return error;
}

} // namespace

GameKitTestCenter::GameKitTestCenter() : m_Worker([this] { Run(); }) {}

GameKitTestCenter::~GameKitTestCenter() {
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Stopping = true;
    }
    m_QueueChanged.notify_all();
    m_Worker.join();
}

void GameKitTestCenter::Post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Queue.push_back(std::move(work));
    }
    m_QueueChanged.notify_all();
}

void GameKitTestCenter::Run() {
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    for (;;) {
        m_QueueChanged.wait(lock, [this] { return m_Stopping || (!m_Paused && !m_Queue.empty()); });
        if (m_Queue.empty()) {
            return;
        }
        std::function<void()> work = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_Running = true;
        lock.unlock();
        work();
        lock.lock();
        m_Running = false;
        m_QueueChanged.notify_all();
    }
}

void GameKitTestCenter::PauseWorker() {
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Paused = true;
}

void GameKitTestCenter::ResumeWorker() {
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Paused = false;
    }
    m_QueueChanged.notify_all();
}

void GameKitTestCenter::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    m_QueueChanged.wait(lock, [this] { return m_Queue.empty() && !m_Running; });
}

void GameKitTestCenter::CallAuthenticateHandler(bool withView) {
    AuthenticateHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        handler = m_AuthenticateHandler;
    }
    if (!handler) {
        return;
    }
    GKViewControllerRef view = withView ? std::make_shared<GKGameCenterViewController>() : nullptr;
    Post([handler, view] { handler(view, nullptr); });
}

bool GameKitTestCenter::HasAuthenticateHandler() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<bool>(m_AuthenticateHandler);
}

std::vector<std::string> GameKitTestCenter::HeldPhotos() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> held;
    for (const auto& entry : m_HeldPhotos) {
        held.push_back(entry.first);
    }
    return held;
}

void GameKitTestCenter::ReleasePhoto(const std::string& playerID) {
    std::function<void()> send;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = std::find_if(m_HeldPhotos.begin(), m_HeldPhotos.end(),
                                  [&](const auto& entry) { return entry.first == playerID; });
        if (found == m_HeldPhotos.end()) {
            return;
        }
        send = std::move(found->second);
        m_HeldPhotos.erase(found);
    }
    Post(std::move(send));
}

bool GameKitTestCenter::HasClass(const char* name) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (std::strcmp(name, "GKGameCenterViewController") == 0) {
        return !setup.missingViewControllerClass;
    }
    return true;
}

bool GameKitTestCenter::IsAuthenticated() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return setup.authenticated;
}

bool GameKitTestCenter::IsUnderage() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return setup.underage;
}

Text GameKitTestCenter::LocalAlias() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return setup.alias;
}

Text GameKitTestCenter::LocalPlayerID() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return setup.playerID;
}

void GameKitTestCenter::SetAuthenticateHandler(AuthenticateHandler handler) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Count();
    m_AuthenticateHandler = std::move(handler);
}

void GameKitTestCenter::LoadFriendPlayers(PlayersHandler handler) {
    GKPlayerList players;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        error = setup.friendsError;
        if (error == nullptr) {
            players.emplace();
            for (const std::string& id : setup.friendIDs) {
                auto found = setup.players.find(id);
                if (found != setup.players.end()) {
                    players->push_back(found->second.player);
                }
            }
        }
    }
    Post([handler = std::move(handler), players, error] { handler(players, error); });
}

void GameKitTestCenter::LoadLocalPlayerPhoto(int32_t, ImageHandler handler) {
    TestPhoto photo;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        ++record.photoRequests;
        photo = setup.localPhoto;
    }
    Post([handler = std::move(handler), photo] { handler(photo.image, photo.error); });
}

void GameKitTestCenter::LoadPlayersForIdentifiers(std::vector<std::string> identifiers, PlayersHandler handler) {
    GKPlayerList players;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        error = setup.lookupError;
        if (error == nullptr) {
            players.emplace();
            for (const std::string& id : identifiers) {
                auto found = setup.players.find(id);
                if (found != setup.players.end()) {
                    players->push_back(found->second.player);
                }
            }
        }
    }
    Post([handler = std::move(handler), players, error] { handler(players, error); });
}

void GameKitTestCenter::LoadPlayerPhoto(const GKPlayerRef& player, int32_t, ImageHandler handler) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Count();
    ++record.photoRequests;
    std::string id = player->playerID.value_or("");
    TestPhoto photo{nullptr, MissingImage()};
    auto found = setup.players.find(id);
    if (found != setup.players.end()) {
        photo = found->second.photo;
    }
    std::function<void()> send = [handler = std::move(handler), photo] { handler(photo.image, photo.error); };
    if (setup.holdPhotos) {
        m_HeldPhotos.emplace_back(id, std::move(send));
    } else {
        Post(std::move(send));
    }
}

void GameKitTestCenter::LoadAchievementDescriptions(DescriptionsHandler handler) {
    std::optional<std::vector<GKAchievementDescriptionRef>> list;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        error = setup.descriptionsError;
        if (error == nullptr) {
            list = setup.descriptions;
        }
    }
    Post([handler = std::move(handler), list, error] { handler(list, error); });
}

void GameKitTestCenter::LoadDescriptionImage(const GKAchievementDescriptionRef& description, ImageHandler handler) {
    TestPhoto image{nullptr, MissingImage()};
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        auto found = setup.descriptionImages.find(description->identifier.value_or(""));
        if (found != setup.descriptionImages.end()) {
            image = found->second;
        }
    }
    Post([handler = std::move(handler), image] { handler(image.image, image.error); });
}

void GameKitTestCenter::LoadAchievements(AchievementsHandler handler) {
    std::optional<std::vector<GKAchievementRef>> list;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        ++record.achievementLoads;
        error = setup.achievementsError;
        if (error == nullptr) {
            list.emplace();
            for (const GKAchievement& achievement : setup.achievements) {
                list->push_back(std::make_shared<GKAchievement>(achievement));
            }
        }
    }
    Post([handler = std::move(handler), list, error] { handler(list, error); });
}

void GameKitTestCenter::ReportAchievement(const GKAchievementRef& achievement, ErrorHandler handler) {
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        if (setup.reportThrows) {
            throw GKPlatformException{"The achievement could not be handed over."};
        }
        record.reports.push_back(ReportedAchievement{achievement->identifier.value_or(""), achievement->percentComplete,
                                                     achievement->showsCompletionBanner});
        error = setup.reportError;
    }
    Post([handler = std::move(handler), error] { handler(error); });
}

void GameKitTestCenter::ResetAchievements(ErrorHandler handler) {
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        ++record.resets;
        error = setup.resetError;
    }
    Post([handler = std::move(handler), error] { handler(error); });
}

void GameKitTestCenter::ReportScores(std::vector<GKScoreRef> scores, ErrorHandler handler) {
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        for (const GKScoreRef& score : scores) {
            record.reportedScores.push_back(*score);
        }
        error = setup.scoreReportError;
    }
    Post([handler = std::move(handler), error] { handler(error); });
}

void GameKitTestCenter::LoadScores(const GKLeaderboardRef& leaderboard, ScoresHandler handler) {
    GKScoreList scores;
    GKErrorRef error;
    GKScoreRef local;
    uint32_t maxRange = 0;
    Text title;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        record.leaderboards.push_back(LoadedLeaderboard{leaderboard->identifier, leaderboard->timeScope,
                                                        leaderboard->playerScope, leaderboard->range,
                                                        leaderboard->playerIDs});
        error = setup.scoresError;
        if (error == nullptr) {
            scores.emplace();
            auto found = setup.scores.find(leaderboard->identifier.value_or(""));
            if (found != setup.scores.end()) {
                for (const GKScore& score : found->second) {
                    scores->push_back(std::make_shared<GKScore>(score));
                }
            }
            if (setup.localPlayerScore) {
                local = std::make_shared<GKScore>(*setup.localPlayerScore);
            }
            maxRange = setup.maxRange;
            title = setup.leaderboardTitle;
        }
    }
    leaderboard->isLoading = true;
    // The leaderboard is the framework's until the handler has run: the service reads these there.
    Post([leaderboard, handler = std::move(handler), scores, error, local, maxRange, title] {
        leaderboard->localPlayerScore = local;
        leaderboard->maxRange = maxRange;
        leaderboard->title = title;
        handler(scores, error);
        leaderboard->isLoading = false;
    });
}

GKViewControllerRef GameKitTestCenter::NewGameCenterViewController() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Count();
    if (setup.missingViewControllerClass) {
        return nullptr;
    }
    return std::make_shared<GKGameCenterViewController>();
}

} // namespace GameKit
