// The pointer from cursor sessions, without a compositor: outputs' buffer pixels
// to the layout and to the screen cast's streams, and which output's word counts
// as the pointer enters, leaves and crosses between outputs.
#include "platform/screen/portal/cursor_mapping.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// Two outputs side by side: a plain one, and one at scale 2 right of it.
const OutputPlace kLeft{{0, 0, 1280, 1024}, 1280, 1024};
const OutputPlace kRightScaled{{1280, 0, 2560, 1024}, 2560, 2048};

TEST(CursorMapping, BufferPixelsToTheStreamsArea) {
    struct Case {
        const char* what;
        OutputPlace output;
        Point buffer;
        std::vector<Rect> streams;
        Point expected;
    };
    const Case cases[] = {
        {"a stream at the output's place", kLeft, {100, 200}, {{0, 0, 1280, 1024}}, {100, 200}},
        {"the last pixel", kLeft, {1279, 1023}, {{0, 0, 1280, 1024}}, {1279, 1023}},
        {"a second output, at scale 2",
         kRightScaled,
         {101, 51},
         {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}},
         {1330, 25}},
        {"a stream of device pixels at the output's place",
         kRightScaled,
         {101, 51},
         {{1280, 0, 3840, 2048}},
         {1381, 51}},
        {"no stream there: the layout's coordinates",
         kRightScaled,
         {2, 4},
         {{0, 0, 1280, 1024}},
         {1281, 2}},
        {"left of the buffer rounds away from it", kRightScaled, {-1, -3}, {}, {1279, -2}},
        {"no stream information at all", kLeft, {640, 512}, {}, {640, 512}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutToStreams(c.output, c.buffer, c.streams), c.expected) << c.what;
}

TEST(CursorMapping, PointerFollowsEnterPositionAndLeaveAcrossOutputs) {
    CursorTrack track;
    track.SetOutput(0, kLeft);
    track.SetOutput(1, kRightScaled);
    EXPECT_FALSE(track.Newest()) << "nothing before a position";
    track.Enter(0);
    EXPECT_FALSE(track.Newest()) << "an enter alone places nothing";

    track.Position(0, 100, 100);
    ASSERT_TRUE(track.Newest());
    EXPECT_EQ(track.Newest()->output, 0u);
    EXPECT_EQ(track.Newest()->buffer, (Point{100, 100}));
    const std::uint64_t afterFirst = track.Serial();

    // The hotspot places the cursor's image; the position is the hotspot's already.
    track.Hotspot(0, 4, 4);
    EXPECT_EQ(track.Newest()->buffer, (Point{100, 100}));
    EXPECT_EQ(track.Newest()->hotspot, (Point{4, 4}));
    EXPECT_EQ(track.Serial(), afterFirst) << "a hotspot is no move";
    track.Position(0, 100, 100);
    EXPECT_EQ(track.Serial(), afterFirst) << "the same place again is no move";

    // Towards the edge: the cursor's image reaches into the right output, which
    // tells too, a position left of its buffer. The left output still holds it.
    track.Position(0, 1278, 10);
    track.Enter(1);
    track.Position(1, -4, 20);
    EXPECT_EQ(track.Newest()->output, 0u);
    EXPECT_EQ(track.Newest()->buffer, (Point{1278, 10}));

    // Across the edge: the right output holds it, whichever tells first.
    track.Position(1, 6, 20);
    track.Position(0, 1283, 10);
    EXPECT_EQ(track.Newest()->output, 1u);
    EXPECT_EQ(track.Newest()->buffer, (Point{6, 20}));
    track.Leave(0);
    EXPECT_EQ(track.Newest()->output, 1u);

    // Off every output: the last place stands.
    const std::uint64_t beforeLeave = track.Serial();
    track.Leave(1);
    ASSERT_TRUE(track.Newest());
    EXPECT_EQ(track.Newest()->buffer, (Point{6, 20}));
    EXPECT_EQ(track.Serial(), beforeLeave);

    // Back in: an old position of that output is not taken for a new one.
    track.Enter(0);
    EXPECT_EQ(track.Newest()->output, 1u);
    track.Position(0, 5, 5);
    EXPECT_EQ(track.Newest()->output, 0u);
    EXPECT_GT(track.Serial(), beforeLeave);
}

TEST(CursorMapping, OutputsComeAndGo) {
    CursorTrack track;
    // A position may come before the output's place is known.
    track.Enter(3);
    track.Position(3, 7, 8);
    EXPECT_FALSE(track.Newest());
    track.SetOutput(3, kLeft);
    ASSERT_TRUE(track.Newest());
    EXPECT_EQ(track.Newest()->output, 3u);
    ASSERT_TRUE(track.Place(3));
    EXPECT_EQ(track.Place(3)->logical, kLeft.logical);

    // Gone (unplugged, or its session failed): its place is no longer known,
    // and another output's word counts from then on.
    track.DropOutput(3);
    EXPECT_FALSE(track.Place(3));
    track.SetOutput(1, kRightScaled);
    track.Enter(1);
    track.Position(1, 2, 2);
    EXPECT_EQ(track.Newest()->output, 1u);
    EXPECT_FALSE(track.Place(7)) << "an output never told of";
}

}  // namespace
}  // namespace vistrel
