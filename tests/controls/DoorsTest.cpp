#include "route/Doors.h"
#include "ControlsFixture.h"

namespace evo::test {
namespace {

class DoorsTest : public ControlsFixture {
protected:
    Picture& lamp() { return ps.form1->Lamps[Lamp_Door]; }

    // One slow step's door work after `seconds` of sound.
    void step(double seconds = 0.1) {
        channels.advance(seconds);
        doorCompletionStep(ps);
    }
};

TEST_F(DoorsTest, OpenThenCloseCompletesWhenTheCloseSoundEnds) {
    lamp().visible = false;
    step(); // closed doors: the lamp lights
    EXPECT_TRUE(lamp().visible);
    EXPECT_EQ(ps.train.DoorsOpen, 0);

    Door_operate(ps);
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    EXPECT_EQ(ps.train.DoorCommandOpen, 1);
    EXPECT_TRUE(playing(ChDoorOpen));
    step();
    EXPECT_FALSE(lamp().visible);

    step(2.0); // the open sound ends; the doors stay open
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    EXPECT_FALSE(lamp().visible);

    Door_operate(ps);
    EXPECT_EQ(ps.train.DoorCommandOpen, 0);
    EXPECT_EQ(ps.train.DoorsOpen, 1); // open until the close sound has ended
    EXPECT_TRUE(playing(ChDoorClose));
    EXPECT_FALSE(playing(ChDoorOpen));
    step(0.5);
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    EXPECT_FALSE(lamp().visible);
    step(0.6);
    EXPECT_EQ(ps.train.DoorsOpen, 0);
    EXPECT_TRUE(lamp().visible);
}

TEST_F(DoorsTest, CommandOnlyAtStandstill) {
    const std::pair<long, bool> cases[] = {{5000, true}, {-5000, true}, {5001, false}};
    for (auto [raw, acts] : cases) {
        SCOPED_TRACE(raw);
        ps.train.DoorsOpen = 0;
        ps.train.DoorCommandOpen = 1;
        silence();
        ps.train.Speed = Fixed4::fromRaw(raw);
        Door_operate(ps);
        EXPECT_EQ(ps.train.DoorsOpen, acts ? 1 : 0);
        EXPECT_EQ(ps.train.DoorCommandOpen, acts ? 1 : 0);
        EXPECT_EQ(playing(ChDoorOpen), acts);
    }
}

TEST_F(DoorsTest, PressWhileClosingRestartsTheCloseSound) {
    // The doors count as open until the close sound has ended, so a further press closes again.
    Door_operate(ps);
    Door_operate(ps);
    Door_operate(ps);
    EXPECT_EQ(ps.train.DoorCommandOpen, 0);
    EXPECT_TRUE(playing(ChDoorClose));
    lamp().visible = false;
    step(0.5);
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    step(1.0);
    EXPECT_EQ(ps.train.DoorsOpen, 0);
}

} // namespace
} // namespace evo::test
