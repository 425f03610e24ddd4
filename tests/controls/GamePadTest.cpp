#include "controls/GamePad.h"
#include "ControlsFixture.h"

namespace evo::test {
namespace {

constexpr int OneHandle = 1;
constexpr int Generic = 2;

class GamePadTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // The one-handle controller's B1 to B8 and EB are all separate notches of a train
        // with nine brake positions.
        setTrain(0, 1, 4, 9, 1);
        ps.pads.mappings = builtinPadMappings();
    }

    std::string send(PadEvent e, long long now = 0) { return padEvent(ps, e, now); }

    void add(int id, std::uint16_t vendor, std::uint16_t product, bool gamepad, const char* name) {
        PadEvent e{.kind = PadEvent::Kind::Added, .device = id};
        e.info = {.id = id, .name = name, .vendor = vendor, .product = product, .gamepad = gamepad};
        send(e);
    }
    void addOneHandle(int id = OneHandle) { add(id, 0x0F0D, 0x00C1, true, "Handle"); }
    void addGamepad(int id = Generic) { add(id, 0x045E, 0x028E, true, "Pad"); }

    std::string remove(int id) { return send({.kind = PadEvent::Kind::Removed, .device = id}); }
    // Raw joystick input for the one-handle controller, the standard layout for a gamepad.
    void axis(int id, int index, int value, bool gamepad = false) {
        send({.kind = PadEvent::Kind::Axis,
              .device = id,
              .gamepad = gamepad,
              .index = index,
              .value = value});
    }
    void button(int id, int index, bool down, long long now = 0) {
        send({.kind = PadEvent::Kind::Button,
              .device = id,
              .gamepad = id == Generic,
              .index = index,
              .value = down ? 1 : 0},
             now);
    }
};

struct NotchCase {
    int value; // on SDL's scale
    const char* position;
};

// Every notch value (the HID byte v as SDL reports it: 257 v - 32768) and both edges of every
// range, the edges lying midway between neighbouring notch values, a tie going brake-wards.
const NotchCase notchCases[] = {
    {-32768, "EB"}, {-32126, "EB"}, {-32125, "B8"}, {-31483, "B8"}, {-29684, "B8"}, {-29683, "B7"},
    {-27885, "B7"}, {-26215, "B7"}, {-26214, "B6"}, {-24544, "B6"}, {-22745, "B6"}, {-22744, "B5"},
    {-20946, "B5"}, {-19147, "B5"}, {-19146, "B4"}, {-17348, "B4"}, {-15678, "B4"}, {-15677, "B3"},
    {-14007, "B3"}, {-12208, "B3"}, {-12207, "B2"}, {-10409, "B2"}, {-8610, "B2"},  {-8609, "B1"},
    {-6811, "B1"},  {-3342, "B1"},  {-3341, "N"},   {128, "N"},     {4111, "N"},    {4112, "P1"},
    {8095, "P1"},   {11179, "P1"},  {11180, "P2"},  {14263, "P2"},  {17218, "P2"},  {17219, "P3"},
    {20174, "P3"},  {23258, "P3"},  {23259, "P4"},  {26342, "P4"},  {29554, "P4"},  {29555, "P5"},
    {32767, "P5"},
};

// The handle as the master controller's table lines leave it ([Brake] 9: line 16 is -9).
std::string linePosition(const TrainState& t) {
    if (t.PowerNotch > 0) {
        return "P" + std::to_string(t.PowerNotch);
    }
    if (t.BrakeNotch == -9) {
        return "EB";
    }
    return t.BrakeNotch == 0 ? "N" : "B" + std::to_string(-t.BrakeNotch);
}

TEST_F(GamePadTest, OneHandleRangesAreMidwayBetweenTheNotchValuesOnSdlsScale) {
    EXPECT_EQ(sdlAxisValue(0x00), -32768);
    EXPECT_EQ(sdlAxisValue(0x80), 128);
    EXPECT_EQ(sdlAxisValue(0xFF), 32767);
    const std::vector<PadAxisRange> ranges = oneHandleRanges();
    ASSERT_EQ(ranges.size(), 15u);
    EXPECT_EQ(ranges.front().low, -32768);
    EXPECT_EQ(ranges.back().high, 32767);
    for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].high + 1, ranges[i + 1].low) << i; // no gaps, no overlaps
        EXPECT_EQ(ranges[i].action.value, OneHandleNotches[i].line);
    }
}

TEST_F(GamePadTest, OneHandleNotchesApplyTheMasterControllerLines) {
    addOneHandle();
    ASSERT_EQ(padInUseName(ps.pads), "Handle");
    for (const NotchCase& c : notchCases) {
        SCOPED_TRACE(c.value);
        // From the far end of the handle, so that every case enters its range.
        const bool low = c.value < 0;
        axis(OneHandle, OneHandleAxis, low ? 32767 : -32768);
        silence();
        clearFlags();
        axis(OneHandle, OneHandleAxis, c.value);
        EXPECT_EQ(linePosition(ps.train), c.position);
        EXPECT_EQ(ps.train.PowerChanged, 1);
        EXPECT_EQ(ps.train.BrakeChanged, 1);
        EXPECT_EQ(playing(ChEB), std::string(c.position) == "EB"); // line 16 starts [Sound_EB]
    }
    // A move within one notch's range does nothing; the notch indicator keeps its picture.
    axis(OneHandle, OneHandleAxis, sdlAxisValue(0x9F));
    ps.train.PowerNotch = 3; // the keyboard moved the handle meanwhile
    axis(OneHandle, OneHandleAxis, sdlAxisValue(0x9F) + 500);
    EXPECT_EQ(ps.train.PowerNotch, 3);
}

TEST_F(GamePadTest, OneHandleButtonsAndTheSecondEdition) {
    add(7, 0x33DD, 0x0002, false, "Zuiki");
    ASSERT_EQ(padInUseName(ps.pads), "Zuiki");
    ps.train.Reverser = -1;
    for (int i = 0; i < 3; ++i) { // "+" steps the reverser towards forward, R N F F
        button(7, 9, true);
        button(7, 9, false);
    }
    EXPECT_EQ(ps.train.Reverser, 1);
    button(7, 8, true); // "-" one step back
    EXPECT_EQ(ps.train.Reverser, 0);
    button(7, 2, true); // A: the horn, line 21
    EXPECT_TRUE(playing(ChHorn));
}

TEST_F(GamePadTest, UnpluggingTheControllerInUseBrakesAndSaysSo) {
    addOneHandle();
    axis(OneHandle, OneHandleAxis, sdlAxisValue(0xCE)); // P3
    ASSERT_EQ(linePosition(ps.train), "P3");
    silence();
    std::vector<PadAction> told; // what the drive recorder hears
    ps.pads.performed = [&](ProgramState&, const PadAction& a) { told.push_back(a); };
    const std::string message = remove(OneHandle);
    ps.pads.performed = nullptr;
    EXPECT_EQ(told, std::vector<PadAction>{PadAction{PadAction::Kind::Unplugged}});
    EXPECT_EQ(message.rfind(PadUnpluggedText, 0), 0u) << message;
    EXPECT_NE(message.find("Handle"), std::string::npos);
    // The train's own emergency notch, whatever its brake positions: it really brakes.
    EXPECT_EQ(ps.train.PowerNotch, 0);
    EXPECT_EQ(ps.train.BrakeNotch, -ps.trainFile.Brake);
    EXPECT_TRUE(playing(ChEB));
    EXPECT_EQ(padInUseName(ps.pads), "");

    keys("5"); // the keyboard keeps working
    EXPECT_EQ(linePosition(ps.train), "N");

    // Plugged back in, it takes the handle position it reports.
    addOneHandle(OneHandle + 10);
    axis(OneHandle + 10, OneHandleAxis, sdlAxisValue(0x3C));
    EXPECT_EQ(linePosition(ps.train), "B4");
    EXPECT_EQ(padInUseName(ps.pads), "Handle");
}

TEST_F(GamePadTest, AnotherControllerTakesOverWithoutReleasingTheBrake) {
    addOneHandle();
    addGamepad();
    add(3, 0x1234, 0x5678, false, "Unknown stick"); // no mapping: never in use
    EXPECT_EQ(padInUseName(ps.pads), "Handle");
    button(Generic, 0, true); // not in use: ignored
    axis(OneHandle, OneHandleAxis, sdlAxisValue(0xFF));
    ASSERT_EQ(linePosition(ps.train), "P5");

    remove(OneHandle);
    EXPECT_EQ(padInUseName(ps.pads), "Pad");
    EXPECT_EQ(ps.train.BrakeNotch, -ps.trainFile.Brake);
    // Unplugging a controller not in use changes nothing.
    EXPECT_EQ(remove(3), "");
    padSelect(ps, 3);
    EXPECT_EQ(padInUseName(ps.pads), "Pad");
}

TEST_F(GamePadTest, PickingAControllerTakesItsHandlePosition) {
    addGamepad();
    addOneHandle();
    axis(OneHandle, OneHandleAxis, sdlAxisValue(0x57)); // B2, while not in use
    EXPECT_EQ(padInUseName(ps.pads), "Pad");
    EXPECT_EQ(linePosition(ps.train), "EB");
    padSelect(ps, OneHandle);
    EXPECT_EQ(padInUseName(ps.pads), "Handle");
    EXPECT_EQ(linePosition(ps.train), "B2");
}

TEST_F(GamePadTest, GamepadStepsLikeTheWheelAndRepeatsWhileHeld) {
    addGamepad();
    setTrain(0, 1, 4, 8, 0);
    button(Generic, 12, true, 1000); // D-pad down: towards power
    EXPECT_EQ(position(), "B7");
    padRepeat(ps, 1399);
    EXPECT_EQ(position(), "B7");
    EXPECT_EQ(padNextRepeat(ps.pads), 1400);
    padRepeat(ps, 1400);
    padRepeat(ps, 1600);
    EXPECT_EQ(position(), "B5");
    button(Generic, 12, false, 1700);
    EXPECT_EQ(padNextRepeat(ps.pads), -1);
    padRepeat(ps, 5000);
    EXPECT_EQ(position(), "B5");

    // The left stick does the same; the wheel's brake-ward step reaches EB.
    for (int i = 0; i < 3; ++i) {
        axis(Generic, 1, -32768, true);
        axis(Generic, 1, 0, true);
    }
    EXPECT_EQ(position(), "EB");
    axis(Generic, 1, 20000, true);
    EXPECT_EQ(position(), "B7");
    axis(Generic, 1, 30000, true); // still held: no new step
    EXPECT_EQ(position(), "B7");
}

TEST_F(GamePadTest, GamepadTriggersAndFaceButtons) {
    addGamepad();
    axis(Generic, 5, 32767, true); // right trigger: neutral
    EXPECT_EQ(position(), "N");
    axis(Generic, 4, 16000, true); // the left trigger only part way
    EXPECT_EQ(position(), "N");
    axis(Generic, 4, 30000, true); // pulled: emergency, with its sound
    EXPECT_EQ(linePosition(ps.train), "EB");
    EXPECT_TRUE(playing(ChEB));
    button(Generic, 1, true); // B: horn
    EXPECT_TRUE(playing(ChHorn));
    ps.train.Reverser = 1;
    button(Generic, 4, true); // Back: reverser towards reverse
    EXPECT_EQ(ps.train.Reverser, 0);
    button(Generic, 3, true); // Y: doors (at standstill)
    EXPECT_EQ(ps.train.DoorCommandOpen, 1);
    EXPECT_TRUE(playing(ChDoorOpen));
}

} // namespace
} // namespace evo::test
