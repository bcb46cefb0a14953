// What every screen backend promises (platform/screen/screen_services.h), held
// against each backend where it runs: a capture's bytes, the pointer, the
// displays, and the change reports of a backend that makes them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/platform/screen/screen_stage.h"
#include "tests/support/pattern.h"
#include "tests/support/wait.h"

namespace vistrel::testing {

std::vector<ScreenStage*>& ScreenStages() {
    static std::vector<ScreenStage*> stages;
    return stages;
}

namespace {

class ScreenContract : public ::testing::TestWithParam<ScreenStage*> {
  protected:
    void SetUp() override {
        stage_.SetUp();
        screen_ = stage_.Make();
        ASSERT_TRUE(screen_);
        ASSERT_STREQ(screen_->Name(), stage_.Name());
        // The first picture may take a while (the portal's).
        Bitmap image;
        ASSERT_TRUE(Wait([&] { return screen_->Capture(kArea, image) && ShowsPattern(image); }))
            << NeverCame("the pattern, captured") << ": " << screen_->Problem();
    }

    // Waits for `condition`, the event loop running meanwhile.
    bool Wait(const std::function<bool()>& condition) {
        return WaitFor([&] {
            stage_.RunEvents();
            return condition();
        });
    }
    bool NothingHappens(const std::function<bool()>& happened) {
        return WatchThatNothingHappens(std::chrono::milliseconds(700), [&] {
            stage_.RunEvents();
            return happened();
        });
    }

    static bool ShowsPattern(const Bitmap& image) {
        for (int y = 0; y < kArea.Height(); ++y)
            for (int x = 0; x < kArea.Width(); ++x)
                if (Rgb(image, x, y) != PatternRgb(kArea.left + x, kArea.top + y)) return false;
        return true;
    }

    // As a pass does: the pointer, what came before it forgotten, the area read.
    void Pass() {
        screen_->CursorPos();
        screen_->ForgetChanges();
        Bitmap image;
        ASSERT_TRUE(screen_->Capture(kArea, image)) << screen_->Problem();
    }

    // Waits for the pointer to reach `to` as the backend tells it.
    void MovePointerAndSeeIt(Point to) {
        stage_.MovePointer(to);
        ASSERT_TRUE(Wait([&] {
            const Point p = screen_->CursorPos();
            return p.x == to.x && p.y == to.y;
        })) << NeverCame("the pointer at " + std::to_string(to.x) + ", " + std::to_string(to.y));
    }

    static constexpr Rect kArea{100, 90, 164, 130};
    ScreenStage& stage_ = *GetParam();
    std::unique_ptr<ScreenServices> screen_;
};

TEST_P(ScreenContract, ACaptureIsTheScreensPixelsOneToOneAndBlackBeyondIt) {
    Bitmap image;
    ASSERT_TRUE(screen_->Capture(kArea, image));
    EXPECT_EQ(image.Width(), kArea.Width());
    EXPECT_EQ(image.Height(), kArea.Height());
    EXPECT_EQ(image.GetPixelFormat(), PixelFormat::Bgr24);
    EXPECT_TRUE(ShowsPattern(image));

    // Over the top-left corner of the primary display: what lies beyond it is black.
    const Rect primary = stage_.Displays().front();
    const Rect corner{primary.left - 3, primary.top - 2, primary.left + 5, primary.top + 4};
    ASSERT_TRUE(screen_->Capture(corner, image));
    ASSERT_EQ(image.Width(), 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const int sx = corner.left + x, sy = corner.top + y;
            const bool onScreen = sx >= primary.left && sy >= primary.top;
            EXPECT_EQ(Rgb(image, x, y), onScreen ? PatternRgb(sx, sy) : 0u) << sx << ", " << sy;
        }
}

TEST_P(ScreenContract, APixelsColourIsTheOneACaptureShows) {
    for (const Point p : {Point{100, 90}, Point{163, 129}, Point{300, 260}})
        EXPECT_EQ(RgbOfColourValue(screen_->PixelColour(p)), PatternRgb(p.x, p.y))
            << p.x << ", " << p.y;
    EXPECT_EQ(screen_->PixelColour({-5, -5}), 0u) << "black outside the screen";
}

TEST_P(ScreenContract, ThePointerIsWhereItWasMoved) {
    for (const Point p : {Point{40, 30}, Point{300, 200}, Point{41, 31}}) MovePointerAndSeeIt(p);
}

TEST_P(ScreenContract, TheDisplaysAreTheScreensThePrimaryFirst) {
    const std::vector<Rect> expected = stage_.Displays();
    ASSERT_TRUE(Wait([&] { return screen_->Displays() == expected; }));
}

// A backend that cannot know of changes says so, and a pass then runs every period.
TEST_P(ScreenContract, ABackendThatCannotKnowSaysSo) {
    if (stage_.ReportsChanges()) GTEST_SKIP() << stage_.Name() << " reports its changes";
    EXPECT_FALSE(screen_->SetChangeReceiver([] {}));
    EXPECT_FALSE(screen_->WaitForChange()) << "a pass is always due";
}

class ScreenChanges : public ScreenContract {
  protected:
    void SetUp() override {
        ScreenContract::SetUp();
        if (HasFatalFailure()) return;
        if (!stage_.ReportsChanges()) GTEST_SKIP() << stage_.Name() << " cannot know of changes";
        MovePointerAndSeeIt({40, 30});
        ASSERT_TRUE(screen_->SetChangeReceiver([this] { ++reports_; }));
    }
    void TearDown() override {
        if (screen_) screen_->SetChangeReceiver(nullptr);
    }

    // A pass, and the wait after it, with nothing new since.
    void PassAndRest() {
        Pass();
        ASSERT_TRUE(screen_->WaitForChange()) << "nothing came since the pass";
        reports_ = 0;
    }

    int reports_ = 0;
};

TEST_P(ScreenChanges, AWaitingReceiverHearsOnceOfAMotionAndOfADrawing) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a motion",
         [&] {
             stage_.MovePointer({60, 50});
         }},
        {"a drawing over the area read", [&] { stage_.DrawOver(kArea); }},
    };
    for (const auto& c : cases) {
        PassAndRest();
        EXPECT_TRUE(NothingHappens([&] { return reports_ > 0; }))
            << c.what << ": a report for nothing";
        c.change();
        EXPECT_TRUE(Wait([&] { return reports_ > 0; })) << NeverCame(c.what);
        // Once: the next report needs the next wait.
        stage_.MovePointer({70, 55});
        EXPECT_TRUE(NothingHappens([&] { return reports_ > 1; })) << c.what << ": reported twice";
        MovePointerAndSeeIt({40, 30});
    }
}

// A change between a pass and the wait after it: the wait finds it and says a
// pass is due, or it reports it; either way it is not lost.
TEST_P(ScreenChanges, AChangeBetweenThePassAndTheWaitIsNotLost) {
    Pass();
    reports_ = 0;
    MovePointerAndSeeIt({300, 200});        // the backend has it before the wait
    if (!screen_->WaitForChange()) return;  // found: a pass is due now
    EXPECT_TRUE(Wait([&] { return reports_ > 0; })) << NeverCame("the report of the motion");
}

// What came before a pass read the pointer is what that pass shows: forgotten,
// it wakes no wait.
TEST_P(ScreenChanges, ForgetChangesForgetsWhatCameBeforeThePass) {
    MovePointerAndSeeIt({300, 200});
    Pass();
    ASSERT_TRUE(screen_->WaitForChange()) << "the motion before the pass made the wait due";
    reports_ = 0;
    EXPECT_TRUE(NothingHappens([&] { return reports_ > 0; })) << "a report of a forgotten motion";
}

std::string StageName(const ::testing::TestParamInfo<ScreenStage*>& info) {
    return info.param->Name();
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreenContract, ::testing::ValuesIn(ScreenStages()), StageName);
INSTANTIATE_TEST_SUITE_P(Backends, ScreenChanges, ::testing::ValuesIn(ScreenStages()), StageName);

}  // namespace
}  // namespace vistrel::testing
