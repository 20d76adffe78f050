#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using System::Collections::IEnumerator;
using System::Collections::Iterator;

int32_t Unboxed(System::Object* object) {
    return *static_cast<int32_t*>(System::Unbox(object));
}

Iterator CountToThree() {
    // Each yielded object is reachable only from the frame until the caller reads it.
    for (int32_t i = 1; i <= 3; ++i) {
        co_yield System::Box<int32_t>::New(i);
    }
}

TEST(ScriptCoroutine, YieldsInOrderAndSurvivesCollectionsBetweenSteps) {
    IEnumerator* steps = CountToThree();
    ScriptRuntimeTestSupport::ClearStack();
    ScriptRuntime::Collect();
    for (int32_t expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(steps->MoveNext());
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
        EXPECT_EQ(Unboxed(steps->get_Current()), expected);
        // Garbage between steps reuses freed memory; a collected frame would be overwritten.
        for (int i = 0; i < 10000; ++i) {
            System::Box<int32_t>::New(-1);
        }
    }
    EXPECT_FALSE(steps->MoveNext());
    EXPECT_FALSE(steps->MoveNext());
    EXPECT_EQ(steps->get_Current(), nullptr);
}

Iterator YieldsStringsHeldInLocals() {
    System::String* kept = System::String::NewUtf8("kept in the frame");
    co_yield nullptr;
    co_yield kept;
}

TEST(ScriptCoroutine, LocalsOfASuspendedBodyStayAlive) {
    IEnumerator* steps = YieldsStringsHeldInLocals();
    ASSERT_TRUE(steps->MoveNext());
    EXPECT_EQ(steps->get_Current(), nullptr);
    for (int i = 0; i < 3; ++i) {
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
        for (int j = 0; j < 10000; ++j) {
            System::String::NewUtf8("garbage garbage garbage");
        }
    }
    ASSERT_TRUE(steps->MoveNext());
    EXPECT_EQ(static_cast<System::String*>(steps->get_Current())->ToUtf8(), "kept in the frame");
}

Iterator FailsAfterOneStep() {
    co_yield nullptr;
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidOperationException", "broken routine");
}

TEST(ScriptCoroutine, AnExceptionOfTheBodyLeavesMoveNextAndEndsTheRoutine) {
    IEnumerator* steps = FailsAfterOneStep();
    ASSERT_TRUE(steps->MoveNext());
    try {
        steps->MoveNext();
        FAIL() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->get_Message()->ToUtf8(), "broken routine");
    }
    EXPECT_FALSE(steps->MoveNext());
    try {
        steps->Reset();
        FAIL() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->GetClass()->GetName(), "NotSupportedException");
    }
}

std::atomic<int> s_FramesDestroyed{0};

struct CountsDestruction {
    ~CountsDestruction() { ++s_FramesDestroyed; }
};

Iterator NeverFinishes() {
    CountsDestruction guard;
    while (true) {
        co_yield nullptr;
    }
}

[[gnu::noinline]] void StartAndDrop() {
    IEnumerator* steps = NeverFinishes();
    steps->MoveNext();
}

TEST(ScriptCoroutine, AnUnfinishedRoutineIsDestroyedWhenItsEnumeratorIsFinalised) {
    s_FramesDestroyed = 0;
    StartAndDrop();
    ScriptRuntimeTestSupport::ClearStack();
    EXPECT_TRUE(ScriptRuntimeTestSupport::CollectUntil([] { return s_FramesDestroyed == 1; }));
}

TEST(ScriptCoroutine, MoveNextIsReachedThroughTheInterfaceMethod) {
    IEnumerator* steps = CountToThree();
    ScriptMethod* moveNext = IEnumerator::StaticClass()->FindMethod("MoveNext", 0);
    auto* object = static_cast<System::Collections::YieldEnumerator*>(steps);
    System::Exception* exception = nullptr;
    System::Object* result = moveNext->Invoke(static_cast<System::Object*>(object), nullptr, &exception);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(System::Unbox(result)));
    ScriptMethod* current = IEnumerator::StaticClass()->FindMethod("get_Current", 0);
    EXPECT_EQ(Unboxed(current->Invoke(static_cast<System::Object*>(object), nullptr, &exception)), 1);
}

} // namespace
