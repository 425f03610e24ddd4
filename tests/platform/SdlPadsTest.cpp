// Real SDL: virtual joysticks with the USB ids of real controllers stand in for the devices.
#include "devices/SdlPads.h"

#include "controls/ControlsFixture.h"
#include "controls/GamePad.h"

namespace evo::test {
namespace {

class SdlPadsTest : public ControlsFixture {
protected:
    SdlPads pads;
    std::vector<PadEvent> seen;
    std::vector<std::string> messages;

    void SetUp() override {
        ControlsFixture::SetUp();
        ASSERT_TRUE(pads.available()) << pads.error();
        ps.pads.mappings = builtinPadMappings();
    }

    // One poll of the window thread's timer: SDL's events through the mappings.
    void pump() {
        std::vector<PadEvent> events;
        pads.poll(events);
        for (const PadEvent& e : events) {
            seen.push_back(e);
            std::string m = padEvent(ps, e, 0);
            if (!m.empty()) {
                messages.push_back(m);
            }
        }
    }

    const PadInfo* added(const std::string& name) const {
        for (const PadEvent& e : seen) {
            if (e.kind == PadEvent::Kind::Added && e.info.name == name) {
                return &e.info;
            }
        }
        return nullptr;
    }

    std::string handle() const {
        const TrainState& t = ps.train;
        if (t.PowerNotch > 0) {
            return "P" + std::to_string(t.PowerNotch);
        }
        if (t.BrakeNotch == -ps.trainFile.Brake) {
            return "EB";
        }
        return t.BrakeNotch == 0 ? "N" : "B" + std::to_string(-t.BrakeNotch);
    }
};

TEST_F(SdlPadsTest, AOneHandleControllerMovesTheHandleThroughEveryNotch) {
    setTrain(0, 1, 5, 9, 0); // eight service notches and the emergency notch, as the handle has
    SdlVirtualPad device(0x0F0D, 0x00C1, "One handle", 4, 14, 1, false);
    ASSERT_TRUE(device.attached());
    device.setAxis(OneHandleAxis, sdlAxisValue(0x57)); // plugged in standing at B2
    pump();
    const PadInfo* info = added("One handle");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->vendor, 0x0F0D);
    EXPECT_EQ(info->product, 0x00C1);
    EXPECT_EQ(info->guid.size(), 32u);
    EXPECT_EQ(padInUseName(ps.pads), "One handle");
    EXPECT_EQ(handle(), "B2");

    const char* expected[] = {"EB", "B8", "B7", "B6", "B5", "B4", "B3", "B2",
                              "B1", "N",  "P1", "P2", "P3", "P4", "P5"};
    for (int pass = 0; pass < 2; ++pass) { // from EB to P5 and back
        for (int k = 0; k < 15; ++k) {
            const int i = pass == 0 ? k : 14 - k;
            const OneHandleNotch& n = OneHandleNotches[i];
            SCOPED_TRACE(n.name);
            device.setButton(6, n.byte == 0); // ZL goes down with the emergency notch
            device.setAxis(OneHandleAxis, sdlAxisValue(n.byte));
            pump();
            EXPECT_EQ(handle(), expected[i]);
        }
    }
    device.setButton(2, true); // A: the horn
    pump();
    EXPECT_TRUE(playing(ChHorn));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SdlPadsTest, UnpluggedTheControllerBrakesAndPluggedBackItTakesItsPosition) {
    {
        SdlVirtualPad device(0x33DD, 0x0002, "Zuiki", 4, 14, 1, false);
        device.setAxis(OneHandleAxis, sdlAxisValue(0xE6)); // P4
        pump();
        ASSERT_EQ(handle(), "P4");
        silence();
    } // unplugged
    pump();
    EXPECT_EQ(ps.train.BrakeNotch, -ps.trainFile.Brake); // the train's own EB
    EXPECT_EQ(ps.train.PowerNotch, 0);
    EXPECT_TRUE(playing(ChEB));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string(PadUnpluggedText) + "\nZuiki");
    EXPECT_EQ(padInUseName(ps.pads), "");
    EXPECT_EQ(pads.count(), 0);

    SdlVirtualPad again(0x33DD, 0x0002, "Zuiki", 4, 14, 1, false);
    again.setAxis(OneHandleAxis, sdlAxisValue(0x9F)); // P1
    pump();
    EXPECT_EQ(handle(), "P1");
    EXPECT_EQ(padInUseName(ps.pads), "Zuiki");
}

TEST_F(SdlPadsTest, AGamepadInTheDatabaseGivesTheStandardLayout) {
    setTrain(0, 1, 4, 8, 0);
    SdlVirtualPad pad(0x045E, 0x028E, "Virtual pad", 6, 15, 0, true);
    pump();
    const PadInfo* info = added("Virtual pad");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->gamepad);
    EXPECT_EQ(padInUseName(ps.pads), "Virtual pad");
    EXPECT_EQ(handle(), "EB"); // the triggers at rest leave the handle in emergency

    pad.setButton(12, true); // D-pad down: one step towards power
    pump();
    pad.setButton(12, false);
    pump();
    EXPECT_EQ(handle(), "B7");
    pad.setAxis(5, 32767); // right trigger: neutral
    pump();
    EXPECT_EQ(handle(), "N");
    pad.setAxis(4, 32767); // left trigger: emergency
    pump();
    EXPECT_EQ(handle(), "EB");
}

TEST_F(SdlPadsTest, SeveralControllersTheFirstMappedOneIsUsed) {
    SdlVirtualPad stick(0x1234, 0x5678, "Flight stick", 3, 4, 0, false); // no mapping
    SdlVirtualPad pad(0x045E, 0x028E, "Virtual pad", 6, 15, 0, true);
    pump();
    EXPECT_EQ(padInUseName(ps.pads), "Virtual pad");
    SdlVirtualPad device(0x0F0D, 0x00C1, "One handle", 4, 14, 1, false);
    device.setAxis(OneHandleAxis, sdlAxisValue(0xFF));
    pump();
    EXPECT_EQ(pads.count(), 3);
    EXPECT_EQ(padInUseName(ps.pads), "Virtual pad");
    EXPECT_EQ(handle(), "EB");

    for (const PadDevice& d : ps.pads.devices) {
        if (d.info.name == "One handle") {
            padSelect(ps, d.info.id); // the user's pick takes the handle's position
        }
    }
    EXPECT_EQ(padInUseName(ps.pads), "One handle");
    EXPECT_EQ(handle(), "P5");
}

} // namespace
} // namespace evo::test
