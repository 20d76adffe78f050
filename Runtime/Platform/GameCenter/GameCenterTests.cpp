#include "Platform/GameKit/GameKitTestCenter.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Platform/GameCenter/GameCenterInternalCalls.h"
#include "Runtime/Platform/GameCenter/GameCenterService.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace RododOzavud::SocialPlatforms;
using namespace RododOzavud::SocialPlatforms::GameCenter;
using Platform = GameCenterPlatform;

std::vector<std::string> gHeard; // the script callbacks' answers, in order

// The script class of engine textures, as the texture API will register it; its size constructor makes
// no engine texture here.
class ScriptTexture2D final : public RododOzavud::Object {
    SCRIPT_OBJECT(ScriptTexture2D, RododOzavud::Object)

public:
    void Construct(int32_t width, int32_t height) {
        constructedWidth = width;
        constructedHeight = height;
    }
    int32_t constructedWidth = 0;
    int32_t constructedHeight = 0;
};

class GameCenterTest : public ScriptingApiTest::ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        m_Device = std::make_unique<TestSupport::RecordingGfxDevice>();
        m_TexturesBefore = Textures();
        ResetGameCenterServiceForTests();
        Platform::ResetStaticState();
        gHeard.clear();
    }
    void TearDown() override {
        if (m_Center) {
            m_Center->WaitIdle();
        }
        ResetGameCenterServiceForTests();
        GameKit::InstallGameKitFramework(nullptr);
        m_Center.reset();
        // The run-time textures the service made.
        for (int32_t id : Textures()) {
            if (std::find(m_TexturesBefore.begin(), m_TexturesBefore.end(), id) == m_TexturesBefore.end()) {
                DestroySingleObject(FindObjectByInstanceID(id));
            }
        }
        m_Device.reset();
        ScriptingApiFixture::TearDown();
    }
    GameKit::GameKitTestCenter& Center() {
        m_Center = std::make_unique<GameKit::GameKitTestCenter>();
        GameKit::InstallGameKitFramework(m_Center.get());
        return *m_Center;
    }
    static Platform::BoolCallback* Heard(const char* name) {
        return Platform::BoolCallback::New(
            [name](bool value) { gHeard.push_back(std::string(name) + "=" + (value ? "1" : "0")); });
    }
    // Drives frames until the queue is empty.
    static void DrainAll() {
        while (GetGameCenterQueueLength() > 0) {
            DrainGameCenterCallbacks();
        }
    }
    static std::vector<int32_t> Textures() {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        FindAllInstanceIDsOfClass(Texture2D::kClassID, ids, false);
        return std::vector<int32_t>(ids.begin(), ids.end());
    }
    void RegisterScripts() override {
        static const bool registered = [] {
            ScriptClassBuilder<ScriptTexture2D>(ScriptImage::Load("RododOzavud"), "RododOzavud", "Texture2D")
                .Method<&ScriptTexture2D::Construct>(".ctor");
            return true;
        }();
        (void)registered;
    }
    std::unique_ptr<GameKit::GameKitTestCenter> m_Center;
    std::unique_ptr<TestSupport::RecordingGfxDevice> m_Device;
    std::vector<int32_t> m_TexturesBefore;
};

TEST_F(GameCenterTest, WithoutFrameworkEveryCallTakesTheNotAvailablePath) {
    Platform::Authenticate(nullptr, Heard("signin"));
    EXPECT_EQ(gHeard, std::vector<std::string>{"signin=0"});
    EXPECT_EQ(GameCenterBindings::Internal_Authenticated(), kScriptFalse);
    EXPECT_EQ(GameCenterBindings::Internal_Underage(), kScriptFalse);
    EXPECT_EQ(System::String::ToUtf8(GameCenterBindings::Internal_UserName()), "");
    EXPECT_EQ(System::String::ToUtf8(GameCenterBindings::Internal_UserID()), "");
    System::Object* first = GameCenterBindings::Internal_UserImage();
    System::Object* second = GameCenterBindings::Internal_UserImage();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetGameCenterState().GetLocalUserImage(), second);
    Platform::LoadFriends(nullptr, Heard("friends"));
    EXPECT_EQ(gHeard.back(), "friends=0");
    EXPECT_EQ(GetGameCenterQueueLength(), 0u);
}

TEST_F(GameCenterTest, SignInWhenAuthenticatedAnswersAtOnceAndLaterHandlerStoresThePhoto) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.alias = "Ada";
        center.setup.playerID = "G:1";
    }
    std::vector<bool> focus;
    static std::vector<bool>* sFocus = &focus;
    SetGameCenterShellHooks({nullptr, [](bool value) { sFocus->push_back(value); }});
    Platform::Authenticate(nullptr, Heard("signin"));
    ASSERT_TRUE(center.HasAuthenticateHandler());
    center.CallAuthenticateHandler(true);
    center.WaitIdle();
    EXPECT_EQ(focus, std::vector<bool>{false});
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
    }
    center.CallAuthenticateHandler(false);
    center.WaitIdle();
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_NE(GetGameCenterState().GetLocalUserImage(), nullptr);
    DrainAll();
    EXPECT_EQ(gHeard, std::vector<std::string>{"signin=1"});
    EXPECT_EQ(System::String::ToUtf8(Platform::localUser->userName), "Ada");

    // Signed in now: the answer comes within the call, without asking the platform.
    int32_t calls = center.record.platformCalls;
    Platform::Authenticate(nullptr, Heard("again"));
    EXPECT_EQ(gHeard.back(), "again=1");
    EXPECT_EQ(center.record.platformCalls, calls);
    SetGameCenterShellHooks({});
}

// A photo larger than a texture can be stays an uninitialised texture, and the texture's own check says so.
TEST_F(GameCenterTest, APhotoTooLargeForATextureIsReportedByTheTexture) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.alias = "Ada";
        center.setup.playerID = "G:1";
        auto photo = std::make_shared<GameKit::GKImage>();
        photo->width = 16385;
        photo->height = 8;
        center.setup.localPhoto.image = photo;
    }
    TestSupport::LogCapture log;
    Platform::Authenticate(nullptr, Heard("signin"));
    ASSERT_TRUE(center.HasAuthenticateHandler());
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
    }
    center.CallAuthenticateHandler(false);
    center.WaitIdle();
    DrainAll();
    EXPECT_NE(GetGameCenterState().GetLocalUserImage(), nullptr);
    EXPECT_EQ(log.Count("Texture has out of range width / height"), 1u);
}

TEST_F(GameCenterTest, FriendsListFinishesAfterItsLastPhotoInArrivalOrder) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
        center.setup.holdPhotos = true;
        for (const char* id : {"a", "b", "c"}) {
            center.setup.players[id] =
                GameKit::TestPlayer{std::make_shared<GameKit::GKPlayer>(GameKit::GKPlayer{id, id, true}), {}};
            center.setup.friendIDs.push_back(id);
        }
    }
    Platform::LoadFriends(nullptr, Heard("friends"));
    center.WaitIdle();
    ASSERT_EQ(center.HeldPhotos().size(), 3u);
    ASSERT_EQ(Platform::friends->GetLength(), 3u);
    EXPECT_EQ(System::String::ToUtf8(Platform::friends->Data()[1]->id), "b");
    System::Object* blank[3];
    for (int i = 0; i < 3; ++i) {
        blank[i] = Platform::friends->Data()[i]->image;
    }
    center.ReleasePhoto("c");
    center.WaitIdle();
    EXPECT_NE(Platform::friends->Data()[2]->image, blank[2]);
    EXPECT_EQ(Platform::friends->Data()[0]->image, blank[0]);
    center.ReleasePhoto("a");
    center.WaitIdle();
    EXPECT_NE(Platform::friends->Data()[0]->image, blank[0]);
    EXPECT_EQ(GetGameCenterQueueLength(), 0u);
    center.ReleasePhoto("b");
    center.WaitIdle();
    ASSERT_EQ(GetGameCenterQueueLength(), 1u);
    DrainAll();
    EXPECT_EQ(gHeard, std::vector<std::string>{"friends=1"});
    EXPECT_EQ(Platform::localUser->friends, Platform::friends);
}

TEST_F(GameCenterTest, ProgressReportsNeverLowerTheCachedProgress) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
        center.setup.achievements = {GameKit::GKAchievement{"half", 50.0}, GameKit::GKAchievement{"done", 100.0},
                                     GameKit::GKAchievement{"forty", 40.0}};
        center.setup.reportError = std::make_shared<GameKit::GKError>(GameKit::GKError{"offline"});
    }
    Platform::get_localUser();
    auto report = [&](const char* id, double progress) {
        Platform::ReportProgress(System::String::NewUtf8(id), progress, Heard(id));
        center.WaitIdle();
        DrainAll();
    };
    report("half", 50.0);
    report("done", 70.0);
    EXPECT_EQ(center.record.achievementLoads, 1);
    EXPECT_TRUE(center.record.reports.empty());
    GameCenterBindings::Internal_ShowDefaultAchievementBanner(kScriptTrue);
    report("forty", 60.0); // fails: the cache keeps 40, so it is sent again
    report("forty", 60.0);
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.reportError = nullptr;
    }
    report("forty", 60.0);
    report("forty", 60.0); // now cached at 60: nothing sent
    report("fresh", 10.0);
    EXPECT_EQ(gHeard,
              (std::vector<std::string>{"half=0", "done=0", "forty=0", "forty=0", "forty=1", "forty=0", "fresh=1"}));
    ASSERT_EQ(center.record.reports.size(), 4u);
    EXPECT_TRUE(center.record.reports[0].showsCompletionBanner);
    EXPECT_EQ(center.record.reports[3].identifier, "fresh");
}

TEST_F(GameCenterTest, ScoreRecordsKeepAllSixtyFourBits) {
    GcScoreData high;
    high.m_ValueLow = static_cast<int32_t>(0x80000000u);
    EXPECT_EQ(high.ToScore()->value, 2147483648LL);
    GcScoreData minusOne;
    minusOne.m_ValueLow = -1;
    minusOne.m_ValueHigh = -1;
    EXPECT_EQ(minusOne.ToScore()->value, -1);
}

TEST_F(GameCenterTest, LeaderboardsAskTheirRangesAndDisposeOnce) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
    }
    Platform::get_localUser();
    Platform::LoadScores(System::String::NewUtf8("top"),
                         Platform::ScoresCallback::New([](System::ArrayOf<Score*>*) {}));
    Leaderboard* board = Platform::CreateLeaderboard();
    board->SetUserFilter(System::ArrayOf<System::String*>::New(1));
    board->userIDs->Data()[0] = System::String::NewUtf8("a");
    board->range = Range{5, 50};
    board->userScope = 1;
    Platform::LoadScores(board, Heard("board"));
    center.WaitIdle();
    center.WaitIdle();
    DrainAll();
    ASSERT_EQ(center.record.leaderboards.size(), 2u);
    EXPECT_EQ(center.record.leaderboards[0].range.location, 1);
    EXPECT_EQ(center.record.leaderboards[0].range.length, 1);
    EXPECT_EQ(center.record.leaderboards[0].timeScope, 2);
    EXPECT_EQ(center.record.leaderboards[1].range.length, 10);
    EXPECT_EQ(center.record.leaderboards[1].playerScope, 0);
    GcLeaderboard* load = Platform::leaderboards->get_Item(0);
    load->Dispose();
    EXPECT_FALSE(load->Loading());
    load->Dispose();
    EXPECT_EQ(load->m_InternalLeaderboard, nullptr);
}

TEST_F(GameCenterTest, QueueDeliversOneEntryPerFrameInOrderAndSurvivesScriptErrors) {
    Platform::progressCallback = Heard("progress");
    Platform::scoreCallback =
        Platform::BoolCallback::New([](bool) { ScriptThrow<System::InvalidOperationException>("boom"); });
    Platform::resetCallback = Heard("reset");
    QueueGameCenterCallback("ProgressCallbackWrapper", 1);
    QueueGameCenterCallback("ScoreCallbackWrapper", 1);
    QueueGameCenterCallback("TriggerResetAchievementCallback", 0);
    DrainGameCenterCallbacks();
    EXPECT_EQ(gHeard, std::vector<std::string>{"progress=1"});
    {
        TestSupport::LogCapture capture;
        DrainGameCenterCallbacks();
        EXPECT_TRUE(capture.Has("boom"));
    }
    EXPECT_EQ(GetGameCenterQueueLength(), 1u);
    DrainGameCenterCallbacks();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"progress=1", "reset=0"}));
}

TEST_F(GameCenterTest, SignInAnswersRefreshTheLocalUserEvenBeforeAnythingReadIt) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
        center.setup.playerID = "G:7";
    }
    ASSERT_EQ(Platform::localUser, nullptr);
    Platform::authenticateCallback = Heard("signin");
    Platform::AuthenticateCallbackWrapper(1);
    EXPECT_EQ(gHeard, std::vector<std::string>{"signin=1"});
    ASSERT_NE(Platform::localUser, nullptr);
    EXPECT_EQ(System::String::ToUtf8(Platform::localUser->id), "G:7");
    // A further answer finds the callback cleared and only refreshes the user.
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.playerID = "G:8";
    }
    Platform::AuthenticateCallbackWrapper(1);
    EXPECT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(System::String::ToUtf8(Platform::localUser->id), "G:8");
}

TEST_F(GameCenterTest, FriendArraysAreKeptUntilReplacedElementByElement) {
    Platform::friendsCallback = Heard("friends");
    Platform::ClearFriends(2);
    GcUserProfileData first{System::String::NewUtf8("Ann"), System::String::NewUtf8("1"), 1, nullptr};
    GcUserProfileData second{System::String::NewUtf8("Bob"), System::String::NewUtf8("2"), 0, nullptr};
    Platform::SetFriends(first, 0);
    Platform::SetFriends(second, 1);
    UserProfile* old = Platform::friends->Data()[1];
    Platform::ClearFriends(2);
    EXPECT_EQ(Platform::friends->Data()[1], old);
    Platform::SetFriends(first, 1);
    EXPECT_EQ(System::String::ToUtf8(Platform::friends->Data()[1]->userName), "Ann");
    EXPECT_TRUE(Platform::friends->Data()[0]->isFriend);
    {
        TestSupport::LogCapture capture;
        Platform::SetFriends(first, 2); // outside: logged, nothing changed
    }
    Platform::TriggerFriendsCallbackWrapper(0);
    EXPECT_EQ(gHeard, std::vector<std::string>{"friends=0"});
    EXPECT_EQ(Platform::localUser->friends, Platform::friends);
}

TEST_F(GameCenterTest, EmptyListsFinishWithoutPhotosAndTwoListsFinishOnTheirOwnPhotos) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
        center.setup.holdPhotos = true;
        for (const char* id : {"a", "b", "c"}) {
            center.setup.players[id] =
                GameKit::TestPlayer{std::make_shared<GameKit::GKPlayer>(GameKit::GKPlayer{id, id, false}), {}};
        }
        center.setup.friendIDs = {"a"};
    }
    Platform::get_localUser();
    // An empty users list queues its trigger and clears nothing.
    Platform::users = System::ArrayOf<UserProfile*>::New(1);
    System::ArrayOf<UserProfile*>* kept = Platform::users;
    Platform::LoadUsers(
        System::ArrayOf<System::String*>::New(0),
        Platform::UsersCallback::New([](System::ArrayOf<UserProfile*>*) { gHeard.push_back("users"); }));
    EXPECT_EQ(Platform::users, kept);
    DrainAll();
    EXPECT_EQ(gHeard, std::vector<std::string>{"users"});

    // A friends list of one and a users list of two load at once.
    Platform::LoadFriends(nullptr, Heard("friends"));
    auto* ids = System::ArrayOf<System::String*>::New(2);
    ids->Data()[0] = System::String::NewUtf8("b");
    ids->Data()[1] = System::String::NewUtf8("a");
    Platform::LoadUsers(ids, Platform::UsersCallback::New([](System::ArrayOf<UserProfile*>* list) {
                            gHeard.push_back("users:" + std::to_string(System::Array::GetLength(list)));
                        }));
    center.WaitIdle();
    center.WaitIdle();
    ASSERT_EQ(center.HeldPhotos().size(), 3u);
    EXPECT_TRUE(Platform::users->Data()[1]->isFriend);
    EXPECT_FALSE(Platform::users->Data()[0]->isFriend);
    center.ReleasePhoto("b");
    center.WaitIdle();
    EXPECT_EQ(GetGameCenterQueueLength(), 0u);
    center.ReleasePhoto("a"); // the friends list's only photo (asked first)
    center.WaitIdle();
    DrainAll();
    EXPECT_EQ(gHeard.back(), "friends=1");
    center.ReleasePhoto("a");
    center.WaitIdle();
    DrainAll();
    EXPECT_EQ(gHeard.back(), "users:2");
}

TEST_F(GameCenterTest, DescriptionsFinishAfterTheirLastImageEvenWhenImagesFail) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
    }
    Platform::get_localUser();
    int32_t lengths[2] = {-1, -1};
    static int32_t* sLengths = lengths;
    static int sCall = 0;
    sCall = 0;
    auto* callback = Platform::DescriptionsCallback::New([](System::ArrayOf<AchievementDescription*>* list) {
        sLengths[sCall++] = static_cast<int32_t>(System::Array::GetLength(list));
    });
    Platform::LoadAchievementDescriptions(callback);
    center.WaitIdle();
    DrainAll();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        for (const char* id : {"x", "y"}) {
            auto description = std::make_shared<GameKit::GKAchievementDescription>();
            description->identifier = id;
            description->title = std::string("T") + id;
            description->maximumPoints = 5;
            center.setup.descriptions.push_back(description);
        }
    }
    Platform::LoadAchievementDescriptions(callback);
    center.WaitIdle();
    DrainAll();
    EXPECT_EQ(lengths[0], 0);
    EXPECT_EQ(lengths[1], 2);
    EXPECT_EQ(System::String::ToUtf8(Platform::descriptionCache->Data()[1]->title), "Ty");
    EXPECT_EQ(Platform::descriptionCache->Data()[1]->image, nullptr);
}

TEST_F(GameCenterTest, EmptyAndFailedFriendsLoadsFinishWithoutPhotos) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
    }
    Platform::friends = System::ArrayOf<UserProfile*>::New(2);
    Platform::LoadFriends(nullptr, Heard("friends"));
    center.WaitIdle();
    EXPECT_EQ(System::Array::GetLength(Platform::friends), 0u);
    EXPECT_EQ(center.record.photoRequests, 0);
    DrainAll();
    EXPECT_EQ(gHeard, std::vector<std::string>{"friends=1"});

    // A failed load keeps the array and answers false.
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.friendsError = std::make_shared<GameKit::GKError>(GameKit::GKError{"offline"});
    }
    System::ArrayOf<UserProfile*>* kept = Platform::friends;
    Platform::LoadFriends(nullptr, Heard("friends"));
    center.WaitIdle();
    DrainAll();
    EXPECT_EQ(gHeard.back(), "friends=0");
    EXPECT_EQ(Platform::friends, kept);
}

TEST_F(GameCenterTest, ViewsPresentOnTheRootAndGiveFocusBackWhenFinished) {
    GameKit::GameKitTestCenter& center = Center();
    static GameKit::RecordingViewHost* sHost = nullptr;
    static std::vector<bool>* sFocus = nullptr;
    GameKit::RecordingViewHost host;
    std::vector<bool> focus;
    sHost = &host;
    sFocus = &focus;
    SetGameCenterShellHooks(
        {[]() -> GameKit::GameKitViewHost* { return sHost; }, [](bool value) { sFocus->push_back(value); }});
    Platform::ShowAchievementsUI();
    Platform::ShowLeaderboardUI(System::String::NewUtf8("board"), 1);
    ASSERT_EQ(host.presented.size(), 2u);
    EXPECT_EQ(host.presented[0]->viewState, 1);
    EXPECT_EQ(host.presented[1]->viewState, 0);
    EXPECT_TRUE(host.presentedAnimated);
    EXPECT_EQ(focus, (std::vector<bool>{false, false}));
    host.presented[0]->gameCenterDelegate->gameCenterViewControllerDidFinish(host.presented[0]);
    ASSERT_EQ(host.dismissed.size(), 1u);
    EXPECT_EQ(host.dismissed[0], host.presented[0]);
    EXPECT_EQ(focus.back(), true);
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.missingViewControllerClass = true;
    }
    ResetGameCenterServiceForTests(); // the next load sees the class missing
    Platform::ShowAchievementsUI();
    EXPECT_EQ(host.presented.size(), 2u);
    SetGameCenterShellHooks({});
}

TEST_F(GameCenterTest, ALeaderboardDisposedBeforeItsPlayerLookupLoadsNothing) {
    GameKit::GameKitTestCenter& center = Center();
    {
        std::lock_guard<std::mutex> lock(center.Lock());
        center.setup.authenticated = true;
    }
    auto* board = new GcLeaderboard(Platform::CreateLeaderboard());
    auto* ids = System::ArrayOf<System::String*>::New(1);
    ids->Data()[0] = System::String::NewUtf8("a");
    center.PauseWorker(); // the lookup answers after the dispose
    board->Internal_LoadScoresWithUsers(System::String::NewUtf8("b"), 2, ids);
    board->Dispose();
    center.ResumeWorker();
    center.WaitIdle();
    EXPECT_TRUE(center.record.leaderboards.empty());
    EXPECT_FALSE(board->Loading());
}

} // namespace
