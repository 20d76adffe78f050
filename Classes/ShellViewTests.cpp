// The game view's touch store and its conversion, SDL's events as touches, the content orientation's
// rotation rule, the view controllers and orientation requests, the mouse emulation and the
// application-event fan-out, headless, without the engine's start.
#include "Classes/AppDelegateListener.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Classes/DirevViewController.h"
#include "Classes/MouseEmulation.h"
#include "Classes/ShellStepHooks.h"
#include "Classes/TouchStore.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellApplication.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellViewController.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Player/GUIEventManager.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gAssertions;

// A 320 x 480 point game view at scale 2 on a portrait 640 x 960 pixel screen, the application
// controller holding it, an input manager and the platform's screen manager.
class ShellViewTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        SetSystemVersion(nullptr);
        SetSystemVersionFlags();
        gAssertions.clear();
        SetPlatformAssertionHandler([](const char* description) { gAssertions.push_back(description); });
        input =
            static_cast<InputManager*>(ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kInputManager, input);
        ResetShellScreenState();
        SetScreenManagerFactory(&CreateScreenManagerIPhone);
        CreateScreenManager();
        controller = CreateAppDelegate("DirevAppController");
        SetAppController(controller.get());
        controller->MakeWindow();
        auto view = std::make_unique<DirevView>(ShellRect{0, 0, 320, 480}, 2.0f);
        view->WillRotateToOrientation(1, 0);
        view->OnUpdateSurfaceSize(320, 480);
        controller->SetDirevView(std::move(view));
        DirevStartTouchInput();
        ResetMouseEmulation();
        GetGUIEventManager()->Clear();
    }
    void TearDown() override {
        DirevResetTouches();
        SetAppController(nullptr);
        controller.reset();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetShellScreenState();
        SetManagerInTable(kInputManager, nullptr);
        DestroySingleObject(input);
        GetGUIEventManager()->Clear();
        ResetDeviceInterfaceState();
        SetPlatformAssertionHandler(nullptr);
        GetDefaultNotificationCenter().RemoveAllObservers();
    }

    DirevView& View() { return *controller->GetDirevView(); }
    ShellTouchRef NewTouch(float x, float y, ShellView* on = nullptr) {
        auto touch = std::make_shared<ShellTouch>();
        touch->view = on != nullptr ? on : &View();
        touch->location = touch->previousLocation = {x, y};
        touch->phase = 0;
        touch->timestamp = time;
        return touch;
    }
    // One event of the touch in its phase at the current time, moved to (x, y) unless it begins.
    void Send(const ShellTouchRef& touch, int32_t phase, ShellTouchSet all = {}) {
        touch->phase = phase;
        touch->timestamp = time;
        if (phase == 2) {
            touch->previousLocation = touch->location;
        }
        if (all.empty()) {
            all = {touch};
        }
        DirevProcessTouches({touch}, all);
    }
    void Move(const ShellTouchRef& touch, float x, float y) {
        touch->previousLocation = touch->location;
        touch->location = {x, y};
        Send(touch, 1);
    }
    DirevTouch Snapshot(uint32_t index) {
        DirevTouch touch;
        EXPECT_TRUE(DirevGetTouch(index, &touch));
        return touch;
    }
    std::vector<InputEvent> QueuedEvents() {
        std::vector<InputEvent> events;
        InputEvent event(0);
        while (GetGUIEventManager()->PopEvent(event)) {
            events.push_back(event);
        }
        return events;
    }

    InputManager* input = nullptr;
    std::unique_ptr<DirevAppController> controller;
    double time = 1.0;
};

TEST_F(ShellViewTest, ATapBetweenTwoFramesBeginsInTheFirstEndsInTheNextAndFreesItsSlot) {
    ShellTouchRef tap = NewTouch(10, 10);
    Send(tap, 0);
    time += 0.05;
    Send(tap, 3, {tap});
    DirevAdvanceTouchFrame();
    ASSERT_EQ(DirevGetTouchCount(), 1u);
    EXPECT_EQ(Snapshot(0).phase, 0);
    EXPECT_EQ(Snapshot(0).fingerId, 0);
    DirevAdvanceTouchFrame();
    ASSERT_EQ(DirevGetTouchCount(), 1u);
    EXPECT_EQ(Snapshot(0).phase, 3);
    DirevAdvanceTouchFrame();
    EXPECT_EQ(DirevGetTouchCount(), 0u);
    // The slot is free: a new touch takes slot 0 again.
    Send(NewTouch(5, 5), 0);
    DirevAdvanceTouchFrame();
    EXPECT_EQ(Snapshot(0).fingerId, 0);
}

TEST_F(ShellViewTest, MovesInOneFrameSumAndATouchHeldStillIsStationary) {
    ShellTouchRef touch = NewTouch(0, 0);
    Send(touch, 0);
    DirevAdvanceTouchFrame();
    time += 0.01;
    Move(touch, 10, 0);
    time += 0.02;
    Move(touch, 30, 0);
    // A stationary event after the moves keeps the frame's phase moved.
    Send(touch, 2);
    DirevAdvanceTouchFrame();
    DirevTouch moved = Snapshot(0);
    EXPECT_EQ(moved.phase, 1);
    // 30 points at 640 pixels over 320 points.
    EXPECT_FLOAT_EQ(moved.deltaPosition[0], 60.0f);
    EXPECT_NEAR(moved.deltaTime, 0.03f, 1e-5);
    DirevAdvanceTouchFrame();
    DirevTouch still = Snapshot(0);
    EXPECT_EQ(still.phase, 2);
    EXPECT_EQ(still.deltaPosition[0], 0.0f);
    EXPECT_EQ(still.deltaPosition[1], 0.0f);
}

TEST_F(ShellViewTest, The129thTouchIsReportedOncePerEventAndAVanishedTouchIsCancelled) {
    ShellTouchSet all;
    for (int i = 0; i < kMaxTouches; ++i) {
        all.push_back(NewTouch(float(i), 0));
        Send(all.back(), 0, all);
    }
    ShellTouchRef extra = NewTouch(1, 1);
    ShellTouchSet withExtra = all;
    withExtra.push_back(extra);
    {
        TestSupport::LogCapture log;
        Send(extra, 0, withExtra);
        Send(extra, 1, withExtra);
        EXPECT_EQ(log.Count("Out of free touches!"), 2u);
        EXPECT_EQ(log.Count("Stale touch detected!"), 0u);
    }
    DirevAdvanceTouchFrame();
    EXPECT_EQ(DirevGetTouchCount(), uint32_t(kMaxTouches));
    DirevTouch out;
    EXPECT_FALSE(DirevGetTouch(DirevGetTouchCount(), &out));

    // An event that no longer lists touch 0: it is cancelled as stale.
    ShellTouchSet rest(all.begin() + 1, all.end());
    TestSupport::LogCapture log;
    Send(all[1], 1, rest);
    EXPECT_EQ(log.Count("Stale touch detected!"), 1u);
    DirevAdvanceTouchFrame();
    EXPECT_EQ(Snapshot(0).phase, 4);
}

TEST_F(ShellViewTest, PositionsAreScreenPixelsFromTheBottomLeft) {
    ShellTouchRef corner = NewTouch(0, 0);
    ShellTouchRef middle = NewTouch(160, 240);
    Send(corner, 0, {corner, middle});
    Send(middle, 0, {corner, middle});
    DirevAdvanceTouchFrame();
    EXPECT_FLOAT_EQ(Snapshot(0).position[0], 0.0f);
    EXPECT_FLOAT_EQ(Snapshot(0).position[1], 960.0f);
    EXPECT_FLOAT_EQ(Snapshot(1).position[0], 320.0f);
    EXPECT_FLOAT_EQ(Snapshot(1).position[1], 480.0f);
    EXPECT_FLOAT_EQ(Snapshot(1).rawPosition[0], 160.0f);
}

TEST_F(ShellViewTest, IgnoredViewsDropTouchesAndGameCoordinateViewsMeasureInTheGameView) {
    ShellView overlay(ShellRect{100, 40, 50, 50});
    controller->Window()->AddSubview(&View());
    controller->Window()->AddSubview(&overlay);
    DirevSetViewTouchProcessing(&overlay, 0);
    Send(NewTouch(10, 10, &overlay), 0);
    DirevAdvanceTouchFrame();
    EXPECT_EQ(DirevGetTouchCount(), 0u);

    DirevSetViewTouchProcessing(&overlay, 1);
    Send(NewTouch(10, 10, &overlay), 0);
    DirevAdvanceTouchFrame();
    ASSERT_EQ(DirevGetTouchCount(), 1u);
    EXPECT_FLOAT_EQ(Snapshot(0).rawPosition[0], 110.0f);
    EXPECT_FLOAT_EQ(Snapshot(0).rawPosition[1], 50.0f);
    EXPECT_FLOAT_EQ(Snapshot(0).position[0], 220.0f);
    DirevDropViewTouchProcessing(&overlay);
}

// Pushes one SDL mouse event of the left button at (x, y).
void PushMouse(uint32_t type, int32_t x, int32_t y, uint8_t clicks = 1) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

TEST_F(ShellViewTest, SdlMouseEventsMakeOneTouch) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ShellWindowApplication application;
    PushMouse(SDL_MOUSEBUTTONDOWN, 16, 24, 2);
    PushMouse(SDL_MOUSEMOTION, 32, 24);
    application.PumpEvents(*controller);
    DirevAdvanceTouchFrame();
    ASSERT_EQ(DirevGetTouchCount(), 1u);
    EXPECT_EQ(Snapshot(0).phase, 0);
    EXPECT_EQ(Snapshot(0).fingerId, 0);
    EXPECT_EQ(Snapshot(0).tapCount, 2);
    EXPECT_FLOAT_EQ(Snapshot(0).rawPosition[0], 32.0f);
    PushMouse(SDL_MOUSEMOTION, 40, 24);
    application.PumpEvents(*controller);
    DirevAdvanceTouchFrame();
    EXPECT_EQ(Snapshot(0).phase, 1);
    PushMouse(SDL_MOUSEBUTTONUP, 40, 24);
    application.PumpEvents(*controller);
    DirevAdvanceTouchFrame();
    ASSERT_EQ(DirevGetTouchCount(), 1u);
    EXPECT_EQ(Snapshot(0).phase, 3);
    EXPECT_EQ(Snapshot(0).fingerId, 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(OrientationAfterTransform, TurnsEachStartOrientationByTheAngle) {
    const struct {
        double degrees;
        int32_t after[4];
    } rows[] = {{0, {1, 2, 3, 4}}, {90, {3, 4, 2, 1}}, {-90, {4, 3, 1, 2}}, {180, {2, 1, 4, 3}}};
    for (const auto& row : rows) {
        for (int32_t start = 1; start <= 4; ++start) {
            EXPECT_EQ(OrientationAfterTransform(start, ShellRotationTransform(row.degrees * M_PI / 180.0)),
                      row.after[start - 1])
                << start << " by " << row.degrees;
        }
    }
}

TEST_F(ShellViewTest, RotationFromUnknownTakesTheTargetAndOtherwiseTurnsTheContent) {
    View().WillRotateToOrientation(4, 0);
    EXPECT_EQ(View().ContentOrientation(), 4);
    // From 1 to 3 is a quarter turn: content 4 becomes 1.
    View().WillRotateToOrientation(3, 1);
    EXPECT_EQ(View().ContentOrientation(), 1);
}

TEST_F(ShellViewTest, AnOrientationRequestReplacesTheAutoRotatingControllerOnTheNextCheck) {
    GetScreenManager().SetAutorotationEnabled(15, true);
    GetScreenManager().RequestOrientation(5);
    controller->CreateUI();
    DirevViewControllerBase* automatic = controller->RootViewController();
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic, controller->ViewControllerForOrientation(0));
    EXPECT_EQ(automatic->InterfaceOrientation(), 3);

    GetScreenManager().RequestOrientation(1);
    controller->CheckOrientationRequest();
    EXPECT_EQ(controller->RootViewController(), controller->ViewControllerForOrientation(1));
    EXPECT_EQ(controller->Window()->RootViewController(), controller->RootViewController());
    EXPECT_EQ(automatic->View(), nullptr);
    EXPECT_EQ(GetStatusBarOrientation(), 1);
    EXPECT_EQ(controller->InterfaceOrientation(), 1);

    // The orientation already shown by a fixed controller changes nothing.
    int appearances = 0;
    GetDefaultNotificationCenter().AddObserver(kDirevViewWillAppear,
                                               [&](const std::string&, const void*, const void*) { ++appearances; });
    SetStatusBarOrientation(0);
    controller->CheckOrientationRequest();
    EXPECT_EQ(appearances, 0);
    EXPECT_EQ(GetStatusBarOrientation(), 0);
    EXPECT_TRUE(gAssertions.empty());
}

TEST_F(ShellViewTest, AMaskChangeBeforeTheCheckDoesNotAskTheAutoRotatingControllerForAFixedRequest) {
    InstallViewServices();
    GetScreenManager().SetAutorotationEnabled(7, true); // all but orientation 4
    GetScreenManager().RequestOrientation(5);
    controller->CreateUI();
    controller->Window()->SetRootViewController(controller->RootViewController());
    SetDeviceOrientation(4); // refused: not enabled
    ASSERT_EQ(controller->RootViewController()->InterfaceOrientation(), 3);
    GetScreenManager().RequestOrientation(1);
    GetScreenManager().SetAutorotationEnabled(8, true);
    EXPECT_TRUE(gAssertions.empty());
    controller->CheckOrientationRequest();
    EXPECT_EQ(controller->RootViewController(), controller->ViewControllerForOrientation(1));
    SetScreenShellHooks({});
    SetShellStepHooks({});
    SetPlatformShellHooks({});
    SetScreenManagerIPhoneHooks({});
}

TEST_F(ShellViewTest, ControllersRefuseWhatTheyCannotShow) {
    DirevDefaultViewController automatic;
    GetScreenManager().RequestOrientation(1);
    automatic.SupportedInterfaceOrientations();
    ASSERT_EQ(gAssertions.size(), 1u);
    EXPECT_EQ(gAssertions[0], "DirevDefaultViewController should be used only if direv is set to autorotate");
    EXPECT_EQ(controller->CreateDirevViewControllerForOrientation(7), nullptr);
    EXPECT_EQ(gAssertions.back(), "bad UIInterfaceOrientation provided");
}

TEST_F(ShellViewTest, ATransitionToAnUnsupportedOrientationLeavesTheGameViewAsItWas) {
    GetScreenManager().RequestOrientation(1);
    controller->CreateUI();
    ASSERT_EQ(controller->RootViewController(), controller->ViewControllerForOrientation(1));
    const int32_t before = View().ContentOrientation();
    ShellTransitionCoordinator coordinator;
    coordinator.targetTransform = ShellRotationTransform(M_PI / 2);
    controller->RootViewController()->ViewWillTransitionToSize(480, 320, &coordinator);
    coordinator.Complete();
    EXPECT_EQ(View().ContentOrientation(), before);
    EXPECT_EQ(controller->InterfaceOrientation(), 1);

    // The auto-rotating controller takes the turn the device makes.
    GetScreenManager().SetAutorotationEnabled(15, true);
    GetScreenManager().RequestOrientation(5);
    controller->CheckOrientationRequest();
    controller->Window()->MakeKeyAndVisible();
    SetDeviceOrientation(4);
    EXPECT_EQ(controller->InterfaceOrientation(), 4);
    EXPECT_EQ(View().ContentOrientation(), 4);
}

// --- Mouse emulation

TEST_F(ShellViewTest, OneFingerHoldsButtonZeroAndLiftingItSendsTheMouseAway) {
    ShellTouchRef finger = NewTouch(160, 240);
    Send(finger, 0);
    DirevAdvanceTouchFrame();
    EXPECT_TRUE(input->IsKeyHeld(323));
    EXPECT_FALSE(input->IsKeyHeld(324));
    std::vector<InputEvent> events = QueuedEvents();
    ASSERT_FALSE(events.empty());
    const InputEvent& down = events.back();
    EXPECT_EQ(down.type, InputEvent::kMouseDown);
    EXPECT_EQ(down.button, 0);
    // The mouse is at the touch (320, 480); the event's y counts from the top.
    EXPECT_FLOAT_EQ(input->GetMousePosition().y, 480.0f);
    EXPECT_FLOAT_EQ(down.mousePosition.y, 960.0f - 480.0f);

    Send(finger, 3);
    DirevAdvanceTouchFrame();
    DirevAdvanceTouchFrame();
    EXPECT_FALSE(input->IsKeyHeld(323));
    events = QueuedEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].type, InputEvent::kMouseUp);
    EXPECT_EQ(events.back().type, InputEvent::kMouseUp);
    EXPECT_EQ(events.back().mousePosition.x, std::numeric_limits<float>::max());
    EXPECT_EQ(events.back().mousePosition.y, 3.4028235e38f);
}

TEST_F(ShellViewTest, TwoFingersMovingDragWithButtonOne) {
    ShellTouchRef a = NewTouch(10, 10), b = NewTouch(20, 10);
    Send(a, 0, {a, b});
    Send(b, 0, {a, b});
    DirevAdvanceTouchFrame();
    QueuedEvents();
    a->previousLocation = a->location;
    a->location = {30, 10};
    Send(a, 1, {a, b});
    DirevAdvanceTouchFrame();
    std::vector<InputEvent> events = QueuedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseDrag);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_TRUE(input->IsKeyHeld(323));
    EXPECT_TRUE(input->IsKeyHeld(324));
}

TEST_F(ShellViewTest, IndirectTouchesMoveNothingAndTheFlagOnlyStopsTheKeys) {
    SetSystemVersion("9.1");
    ShellTouchRef indirect = NewTouch(100, 100);
    indirect->type = 1;
    Send(indirect, 0);
    DirevAdvanceTouchFrame();
    EXPECT_FALSE(input->IsKeyHeld(323));
    EXPECT_EQ(input->GetMousePosition().x, 0.0f);
    EXPECT_TRUE(QueuedEvents().empty());

    DirevResetTouches();
    input->SetSimulateMouseWithTouches(false);
    Send(NewTouch(160, 240), 0);
    DirevAdvanceTouchFrame();
    EXPECT_FALSE(input->IsKeyHeld(323));
    std::vector<InputEvent> events = QueuedEvents();
    ASSERT_EQ(events.size(), 2u); // the move to the touch and the button's press
    EXPECT_EQ(events[0].type, InputEvent::kMouseMove);
    EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
}

// --- Application-event fan-out

class PartialListener : public AppDelegateListener {
public:
    bool RespondsTo(const char* selector) const override {
        return std::string(selector) == "didBecomeActive:" || std::string(selector) == "onOpenURL:";
    }
    void DidBecomeActive(const void*) override { ++active; }
    void WillResignActive(const void*) override { ++resigned; }
    void OnOpenURL(const void* info) override { opened = *static_cast<const OpenURLInfo*>(info); }
    int active = 0, resigned = 0;
    OpenURLInfo opened;
};

TEST_F(ShellViewTest, ListenersHearOnlyWhatTheyImplementAndOpenUrlOmitsWhatIsMissing) {
    PartialListener listener;
    DirevRegisterAppDelegateListener(&listener);
    GetDefaultNotificationCenter().Post(kUIApplicationDidBecomeActiveNotification, controller.get());
    GetDefaultNotificationCenter().Post(kUIApplicationWillResignActiveNotification, controller.get());
    EXPECT_EQ(listener.active, 1);
    EXPECT_EQ(listener.resigned, 0);

    EXPECT_TRUE(controller->OpenURL("vesprin://open", nullptr, "note"));
    EXPECT_EQ(listener.opened, (OpenURLInfo{{"url", "vesprin://open"}, {"annotation", "note"}}));
    listener.RemoveFromNotificationCenter();
    GetDefaultNotificationCenter().Post(kUIApplicationDidBecomeActiveNotification, controller.get());
    EXPECT_EQ(listener.active, 1);
}

TEST_F(ShellViewTest, NotificationsArePostedFromTheDelegateThenHandedToTheirStore) {
    static std::vector<std::string> order;
    order.clear();
    ShellStepHooks steps = {};
    steps.handLocalNotification = [](const void*) { order.push_back("store"); };
    SetShellStepHooks(steps);
    const void* sender = nullptr;
    GetDefaultNotificationCenter().AddObserver(kDirevDidReceiveLocalNotification,
                                               [&sender](const std::string&, const void* object, const void*) {
                                                   sender = object;
                                                   order.push_back("posted");
                                               });
    int note = 7;
    controller->DidReceiveLocalNotification(&note);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "store"}));
    EXPECT_EQ(sender, controller.get());
    int completed = 0;
    controller->DidReceiveRemoteNotificationWithCompletion(&note, [&completed](int32_t result) { completed = result; });
    EXPECT_EQ(completed, 1);
    SetShellStepHooks({});
}

} // namespace
