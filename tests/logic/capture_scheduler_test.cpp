// The capture scheduler on a clock the test turns by hand: when passes run over
// a screen that reports its changes and over one that is read every period.
#include "logic/capture_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vistrel {
namespace {

// The two timers as deadlines in milliseconds; Advance delivers their ticks in
// time order, as an event loop would.
class FakeClock : public CaptureClock {
  public:
    void StartGate(int ms, bool repeat) override {
        gate_ = {now_ + ms, repeat ? ms : 0};
        ++gateStarts;
    }
    void StartPassTimer(int ms) override {
        pass_ = {now_ + ms, ms};
        ++passTimerStarts;
    }
    bool GateRunning() const { return gate_.due >= 0; }
    bool PassTimerRunning() const { return pass_.due >= 0; }
    int GateDueIn() const { return gate_.due - now_; }
    int PassDueIn() const { return pass_.due - now_; }

    void Advance(int ms, CaptureScheduler& scheduler) {
        const int end = now_ + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : {&gate_, &pass_})
                if (t->due >= 0 && t->due <= end && (!next || t->due < next->due)) next = t;
            if (!next) break;
            now_ = next->due;
            next->due = next->period ? next->due + next->period : -1;
            if (next == &gate_)
                scheduler.GateDue();
            else
                scheduler.PassIfDue();
        }
        now_ = end;
    }

    int gateStarts = 0, passTimerStarts = 0;

  private:
    struct Timer {
        int due = -1;    // none
        int period = 0;  // 0: once
    };
    Timer gate_, pass_;
    int now_ = 0;
};

constexpr int kPeriod = CaptureScheduler::kPeriodMs;

// A scheduler with its clock, counting its passes; a screen that reports its
// changes says through `changeWaiting` whether one came since the last pass.
struct Rig {
    explicit Rig(bool followsChanges) {
        if (followsChanges)
            scheduler.FollowChanges([this] {
                ++waits;
                if (changeWaiting) return false;
                resting = true;
                return true;
            });
        else
            scheduler.Poll();
    }
    void Advance(int ms) { clock.Advance(ms, scheduler); }
    // The screen's report of a change, as the backend sends it.
    void Change() {
        if (resting) {
            resting = false;
            scheduler.ScreenChanged();
        } else {
            changeWaiting = true;
        }
    }

    FakeClock clock;
    int passes = 0;
    int waits = 0;
    bool changeWaiting = false, resting = false;
    CaptureScheduler scheduler{clock, [this] {
                                   ++passes;
                                   changeWaiting = false;  // the pass forgets what came before
                               }};
};

TEST(CaptureSchedulerPolled, APassEveryPeriodAndNeverTwoWithoutTheGatesTick) {
    Rig rig(false);
    EXPECT_FALSE(rig.scheduler.FollowsChanges());
    EXPECT_TRUE(rig.clock.PassTimerRunning());  // from the start, shown or not
    rig.scheduler.Shown(false);
    EXPECT_EQ(rig.passes, 1);
    // The first pass starts both timers at one instant, a period apart, repeating.
    EXPECT_EQ(rig.clock.GateDueIn(), kPeriod);
    EXPECT_EQ(rig.clock.PassDueIn(), kPeriod);
    EXPECT_TRUE(rig.scheduler.GateClosed());
    rig.scheduler.PassIfDue();
    rig.scheduler.WantPass();  // the next tick shows it
    EXPECT_EQ(rig.passes, 1);
    rig.Advance(10 * kPeriod);
    EXPECT_EQ(rig.passes, 11);
    EXPECT_EQ(rig.clock.gateStarts, 1) << "the timers are started once, not at each pass";
    EXPECT_EQ(rig.waits, 0);
}

TEST(CaptureSchedulerPolled, NoPassWhileMinimisedAndTheNextTickAfter) {
    Rig rig(false);
    rig.scheduler.Shown(false);
    rig.scheduler.MinimisedChanged(true);
    rig.Advance(5 * kPeriod);
    EXPECT_EQ(rig.passes, 1);
    rig.scheduler.MinimisedChanged(false);
    EXPECT_EQ(rig.passes, 1) << "over a polled screen the tick catches up";
    rig.Advance(kPeriod);
    EXPECT_EQ(rig.passes, 2);
}

TEST(CaptureSchedulerFollowing, RestsWithNoTimerAndAChangePassesAtOnce) {
    Rig rig(true);
    EXPECT_TRUE(rig.scheduler.FollowsChanges());
    EXPECT_FALSE(rig.clock.PassTimerRunning());
    rig.scheduler.Shown(false);
    EXPECT_EQ(rig.passes, 1);
    EXPECT_EQ(rig.clock.GateDueIn(), kPeriod);
    rig.Advance(kPeriod);
    EXPECT_TRUE(rig.resting) << "the gate's tick with nothing new waits for a change";
    EXPECT_FALSE(rig.clock.GateRunning());
    EXPECT_FALSE(rig.clock.PassTimerRunning());
    rig.Advance(100 * kPeriod);
    EXPECT_EQ(rig.passes, 1);

    rig.Change();
    EXPECT_EQ(rig.passes, 2);
    EXPECT_EQ(rig.clock.GateDueIn(), kPeriod);
    rig.Advance(kPeriod);
    EXPECT_TRUE(rig.resting);
    EXPECT_EQ(rig.passes, 2);
}

// What comes while the gate is closed, from the screen or the window, makes one
// pass when it reopens; a report that came between the pass and the wait is
// not lost.
TEST(CaptureSchedulerFollowing, WhatComesWhileTheGateIsClosedPassesOnceWhenItReopens) {
    const struct {
        const char* what;
        void (*change)(Rig&);
    } cases[] = {
        {"reports from the screen",
         [](Rig& r) {
             for (int i = 0; i < 5; ++i) r.Change();
         }},
        {"a change in the window", [](Rig& r) { r.scheduler.WantPass(); }},
        {"both",
         [](Rig& r) {
             r.Change();
             r.scheduler.WantPass();
         }},
    };
    for (const auto& c : cases) {
        Rig rig(true);
        rig.scheduler.Shown(false);
        c.change(rig);
        EXPECT_EQ(rig.passes, 1) << c.what << ": a pass through the closed gate";
        rig.Advance(kPeriod);
        EXPECT_EQ(rig.passes, 2) << c.what;
        EXPECT_FALSE(rig.resting) << c.what;
        rig.Advance(kPeriod);
        EXPECT_EQ(rig.passes, 2) << c.what << ": a pass for nothing";
        EXPECT_TRUE(rig.resting) << c.what;
    }
}

TEST(CaptureSchedulerFollowing, AWantedPassWaitsForTheWindowToBeShown) {
    Rig rig(true);
    rig.scheduler.WantPass();  // the settings, while the window is being built
    EXPECT_EQ(rig.passes, 0);
    rig.scheduler.Shown(false);
    EXPECT_EQ(rig.passes, 1);
    rig.Advance(kPeriod);
    EXPECT_TRUE(rig.resting);
    rig.scheduler.Hidden();
    rig.scheduler.WantPass();
    EXPECT_EQ(rig.passes, 1);
}

TEST(CaptureSchedulerFollowing, NoPassWhileMinimisedAndOneWhenRestored) {
    Rig rig(true);
    rig.scheduler.Shown(false);
    rig.Advance(kPeriod);
    rig.scheduler.MinimisedChanged(true);
    rig.Change();
    rig.scheduler.WantPass();
    EXPECT_EQ(rig.passes, 1);
    EXPECT_FALSE(rig.clock.GateRunning());
    rig.scheduler.MinimisedChanged(false);
    EXPECT_EQ(rig.passes, 2) << "the view catches up at once";
}

TEST(CaptureScheduler, AWindowShownMinimisedPassesWhenRestored) {
    for (const bool follows : {true, false}) {
        Rig rig(follows);
        rig.scheduler.MinimisedChanged(true);
        rig.scheduler.Shown(true);
        rig.Advance(3 * kPeriod);
        EXPECT_EQ(rig.passes, 0) << follows;
        rig.scheduler.MinimisedChanged(false);
        rig.Advance(kPeriod);
        EXPECT_EQ(rig.passes, 1) << follows;
    }
}

}  // namespace
}  // namespace vistrel
