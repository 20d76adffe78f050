#include "Runtime/Files/CachedBundleDownload.h"

#include "Runtime/Threads/Clock.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/FakeBundleStreamOperation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TestSupport::FakeBundleStreamScope;

const char kBytes[64] = {};

CachedBundleDownload* NewDownload(const char* url = "https://cdn.test/b.direv3d") {
    return CachedBundleDownload::Create(url, Hash128(1, 2), 0, true);
}

TEST(CachedBundleDownload, ALoadThatRefusesTheBytesIsNeverReadyButDoneThroughItsFailure) {
    FakeBundleStreamScope fake;
    fake.state.refuseFeed = true;
    fake.state.bundle = 77;
    CachedBundleDownload* download = NewDownload();
    EXPECT_EQ(fake.state.url, "https://cdn.test/b.direv3d");
    download->Feed(kBytes, 10, false);
    download->Feed(kBytes, 6, true);
    CompletePendingBundleDownloads();
    EXPECT_TRUE(download->HasFailed());
    EXPECT_FALSE(download->IsReady());
    EXPECT_TRUE(download->IsDone());
    EXPECT_TRUE(download->HasAllData()); // set after a failure too
    EXPECT_EQ(download->GetError().view(), "refused");
    EXPECT_EQ(download->GetBytesFed(), 16u);
    EXPECT_EQ(fake.state.finishes.load(), 0);
    EXPECT_EQ(download->TakeBundle(), 0);
    EXPECT_EQ(fake.state.integrations.load(), 0);
    // A failed record stays in the list until its holder lets it go.
    EXPECT_TRUE(download->IsPending());
    download->Release();
    EXPECT_EQ(fake.state.releases.load(), 1);
}

TEST(CachedBundleDownload, TheLastPartFinishesTheLoadAndTheNextCompletionMakesItReady) {
    struct Case {
        bool failFinish;
        bool cacheLocation;
    };
    for (Case c : {Case{false, true}, Case{false, false}, Case{true, true}}) {
        FakeBundleStreamScope fake;
        fake.state.failFinish = c.failFinish;
        fake.state.cacheLocation = c.cacheLocation;
        fake.state.error = "bad archive";
        fake.state.bundle = 4242;
        CachedBundleDownload* download = NewDownload();
        download->SetPriority(4);
        EXPECT_EQ(fake.state.priority.load(), 4);
        EXPECT_FLOAT_EQ(download->GetProgress(), 0.5f);
        EXPECT_EQ(download->GetTotalSize(), 1000u);
        download->Feed(kBytes, 32, false);
        EXPECT_FALSE(download->HasAllData());
        download->Feed(kBytes, 32, true);
        EXPECT_EQ(fake.state.finishes.load(), 1);
        EXPECT_TRUE(download->HasAllData());
        EXPECT_EQ(download->IsStoredInCache(), c.cacheLocation && !c.failFinish);
        EXPECT_EQ(download->IsDone(), c.failFinish) << "done before the frame completes it";
        CompletePendingBundleDownloads();
        EXPECT_EQ(download->IsReady(), !c.failFinish);
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(download->IsPending(), c.failFinish);
        if (c.failFinish) {
            EXPECT_EQ(download->GetError().view(), "bad archive");
        }
        EXPECT_EQ(download->TakeBundle(), c.failFinish ? 0 : 4242);
        EXPECT_EQ(download->TakeBundle(), c.failFinish ? 0 : 4242); // remembered, not integrated again
        EXPECT_EQ(fake.state.integrations.load(), c.failFinish ? 0 : 1);
        // Taking the bundle gives up the load at once; the record no longer has one to ask.
        EXPECT_EQ(fake.state.releases.load(), c.failFinish ? 0 : 1);
        EXPECT_FLOAT_EQ(download->GetProgress(), c.failFinish ? 0.5f : 0.0f);
        download->Release();
        EXPECT_EQ(fake.state.releases.load(), 1);
    }
}

TEST(CachedBundleDownload, ReleasingAPendingRecordUnlinksItAndTheLastHolderFreesItWithItsRequest) {
    FakeBundleStreamScope fake;
    CachedBundleDownload* first = NewDownload();
    CachedBundleDownload* second = NewDownload();
    static int requestReleases;
    requestReleases = 0;
    first->SetRequest(&requestReleases, [](void* request) { ++*static_cast<int*>(request); });
    first->Retain();
    first->Release();
    EXPECT_TRUE(first->IsPending());
    EXPECT_EQ(requestReleases, 0);
    first->Release();
    EXPECT_EQ(requestReleases, 1);
    EXPECT_EQ(fake.state.releases.load(), 1);
    // The list still holds the other record and completes it.
    second->Feed(kBytes, 1, true);
    CompletePendingBundleDownloads();
    EXPECT_TRUE(second->IsReady());
    second->Release();
}

TEST(CachedBundleDownload, StaticCleanUpReleasesEveryPendingRecordOnce) {
    FakeBundleStreamScope fake;
    CachedBundleDownload* alone = NewDownload();
    CachedBundleDownload* shared = NewDownload();
    shared->Retain();
    CachedBundleDownload* completed = NewDownload();
    completed->Feed(kBytes, 1, true);
    CompletePendingBundleDownloads();
    ReleasePendingBundleDownloads();
    EXPECT_EQ(fake.state.releases.load(), 1); // the record held only by the list's creator went
    EXPECT_FALSE(shared->IsPending());
    EXPECT_TRUE(completed->IsReady());
    shared->Release();
    completed->Release();
    EXPECT_EQ(fake.state.releases.load(), 3);
    (void)alone;

    // The list comes back for a runtime started again.
    CachedBundleDownload* later = NewDownload();
    EXPECT_TRUE(later->IsPending());
    later->Release();
}

TEST(CachedBundleDownload, WaitingForTheFinalPieceAndTakingTheBundleFollowTheFeedingThread) {
    FakeBundleStreamScope fake;
    fake.state.bundle = 9;
    for (bool take : {false, true}) {
        CachedBundleDownload* download = NewDownload();
        Thread feeder;
        feeder.Run(
            [](void* record) -> void* {
                auto* download = static_cast<CachedBundleDownload*>(record);
                for (int i = 0; i < 20; ++i) {
                    download->Feed(kBytes, sizeof(kBytes), false);
                    Thread::Sleep(0.0005);
                }
                download->Feed(kBytes, 1, true);
                return nullptr;
            },
            download);
        if (take) {
            EXPECT_EQ(download->TakeBundle(), 9);
            EXPECT_TRUE(download->IsDone()); // completed by the wait, so nothing waits on the frame for it
        } else {
            download->WaitUntilFinal();
            EXPECT_TRUE(download->IsReady());
        }
        EXPECT_EQ(download->GetBytesFed(), 20 * sizeof(kBytes) + 1);
        EXPECT_FALSE(download->IsPending());
        feeder.WaitForExit();
        download->Release();
    }
}

TEST(CachedBundleDownload, WithoutTheBundleLayerARecordFailsAtOnce) {
    BundleStreamOperationFactory previous = GetBundleStreamOperationFactory();
    SetBundleStreamOperationFactory(nullptr);
    CachedBundleDownload* download = nullptr;
    {
        TestSupport::AssertCapture asserts;
        download = NewDownload("http://127.0.0.1/a");
        EXPECT_EQ(asserts.Failures().size(), kAssertsEnabled ? 1u : 0u);
    }
    SetBundleStreamOperationFactory(previous);
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(download->GetError().view(),
              "The AssetBundle 'http://127.0.0.1/a' can't be loaded because of internal error.");
    download->Feed(kBytes, 4, true);
    EXPECT_EQ(download->GetBytesFed(), 0u);
    download->Release();
}

TEST(EstimateDownloadTimeLeft, RateFromTheElapsedTimeOfAtLeastATenthOfASecond) {
    double now = GetTimeSinceStartupSeconds();
    struct Case {
        uint64_t done;
        uint64_t total;
        double start;
        double seconds; // -1: unknown
        uint64_t left;
        int64_t difference;
    };
    for (const Case& c : {
             Case{0, 500, now - 1.0, -1.0, 500, 500},
             Case{100, 300, now - 2.0, 4.0, 200, 200},
             Case{10, 20, now + 50.0, 0.1, 10, 10}, // a start in the future counts as 0.1 s ago
             Case{300, 200, now - 1.0, 0.0, 0, -100},
         }) {
        DownloadTimeEstimate estimate = EstimateDownloadTimeLeft(c.done, c.total, c.start);
        EXPECT_EQ(estimate.bytesLeft, c.left) << c.done;
        EXPECT_EQ(estimate.difference, c.difference) << c.done;
        // The clock moves on between the call and the case's own time.
        EXPECT_NEAR(estimate.seconds, c.seconds, std::fabs(c.seconds) * 0.05 + 1e-9) << c.done;
    }
}

} // namespace
