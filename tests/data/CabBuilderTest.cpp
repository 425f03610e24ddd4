/*
 * Writes small bitmaps and train text for each case, runs the cab builder on the program state and
 * compares the resulting window model with expected numbers. The text goes through the real train
 * reader first, so a change in how keys are parsed can fail these tests as well as a change in the
 * builder. Controls are checked in two ways: by place, visibility and transparency, and by their
 * order in the window's z-order list. Picture errors and the brake check report to a test host,
 * which collects the messages for comparison.
 */
#include <functional>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/CabBuilder.h"
#include "data/TrainReader.h"

namespace evo {
namespace {

class CabBuilderTest : public DataFixture {
protected:
    // Parses the text from memory straight into the program state; the file name is just a label
    // handed to the reader, so nothing has to exist on disk under it.
    void readTrain(const std::string& text) {
        TextReader reader(text, "789_train.txt");
        readTrainFile(*ps, reader);
    }

    // A train whose every cab picture exists, each of its own size.
    void writeFullCab() {
        // The sizes differ on purpose: the two panels by one pixel in height, the two timetable
        // pictures by one in width. A mix-up between them then shows as a wrong place, such as 121
        // where 120 is expected.
        writeBmp("image\\panel.bmp", 160, 200);
        writeBmp("image\\panel2.bmp", 160, 201);
        writeBmp("image\\staf.bmp", 120, 240);
        writeBmp("image\\staf_789B.bmp", 121, 240);
        writeBmp("image\\lamp.bmp", 12, 8);
        writeBmp("image\\needle.bmp", 64, 64);
        writeBmp("image\\notch.bmp", 30, 40);
        writeBmp("image\\other.bmp", 7, 9);
        std::string text =
            lines({"[BrakeType]", "1", "[Brake]", "8", "[Clock]", "560", "400", "20", "[Panel]",
                   "image\\panel.bmp", "480", "0", "[Panel2]", "image\\panel2.bmp", "480", "240"});
        // Must follow the order of the Lamp_ indices and have at least LampCount entries, because
        // the loop below indexes it with i. Each lamp's left is ten times its index, so Lamp_Ats,
        // the seventh key, lands at 60.
        const char* lampKeys[] = {"[Lamp_Door]", "[Lamp_Power]", "[Lamp_EB]",  "[Lamp_Gen]",
                                  "[Lamp_Air]",  "[Lamp_Ele]",   "[Lamp_Ats]", "[Lamp_G]",
                                  "[Lamp_YG]",   "[Lamp_Y]",     "[Lamp_YY]",  "[Lamp_R]"};
        for (int i = 0; i < LampCount; ++i) {
            text += lines({lampKeys[i], "image\\lamp.bmp", std::to_string(10 * i), "250"});
        }
        // Needle_BC has an empty picture name but a full place, to show that a needle is built
        // without a bitmap.
        text += lines({"[Needle_Speed]",
                       "image\\needle.bmp",
                       "100",
                       "260",
                       "90",
                       "91",
                       "-120",
                       "1",
                       "[Needle_BC]",
                       "",
                       "200",
                       "261",
                       "50",
                       "51",
                       "0",
                       "1",
                       "[NotchImageList]",
                       "300",
                       "310",
                       "320",
                       "330",
                       "image\\notch.bmp",
                       "#",
                       "[Others]"});
        // Left and top both encode the index, so OtherImages5, at index 4, is expected at 4, 104.
        for (int i = 0; i < 11; ++i) {
            text += lines({"image\\other.bmp", std::to_string(i), std::to_string(100 + i)});
        }
        readTrain(text + "#\r\n");
        // Just the first timetable picture is named. The 121 pixel wide one expected for
        // StafImageB has to be found by the builder itself.
        ps->route.StafFile = "image\\staf.bmp";
    }

    // Names of all controls in z-order. The casts are unchecked, so kind must agree with the real
    // type behind the control pointer.
    std::vector<std::string> zorderNames() const {
        std::vector<std::string> names;
        for (const ControlRef& c : ps->form1->zorder) {
            switch (c.kind) {
            case ControlRef::Kind::Label:
                names.push_back(static_cast<const Label*>(c.control)->name);
                break;
            case ControlRef::Kind::Picture:
                names.push_back(static_cast<const Picture*>(c.control)->name);
                break;
            case ControlRef::Kind::Rotate:
                names.push_back(static_cast<const RotateImage*>(c.control)->name);
                break;
            }
        }
        return names;
    }
};

struct PictureCase {
    const char* name;
    // The lambdas given here need their explicit reference return type: without it they would
    // return a copy, and the function would hand out a reference to a destroyed temporary.
    std::function<const Picture&(const Form1Model&)> get;
    Place place;
    bool visible;
    bool transparent;
};

TEST_F(CabBuilderTest, ControlsPlacedAsTheTrainFileSays) {
    writeFullCab();
    buildCab(*ps);
    EXPECT_TRUE(host.messages.empty());
    const Form1Model& f = *ps->form1;
    const std::vector<PictureCase> cases = {
        {"Panel",
         [](const Form1Model& m) -> const Picture& { return m.Panel; },
         {480, 0, 160, 200},
         true,
         false},
        {"Panel2",
         [](const Form1Model& m) -> const Picture& { return m.Panel2; },
         {480, 240, 160, 201},
         false,
         false},
        {"StafImage",
         [](const Form1Model& m) -> const Picture& { return m.StafImage; },
         {640, 0, 120, 240},
         true,
         false},
        {"StafImageB",
         [](const Form1Model& m) -> const Picture& { return m.StafImageB; },
         {640, 0, 121, 240},
         false,
         false},
        {"clock",
         [](const Form1Model& m) -> const Picture& { return m.clock; },
         {535, 375, 50, 50},
         true,
         true},
        {"Lamp_Door",
         [](const Form1Model& m) -> const Picture& { return m.Lamps[Lamp_Door]; },
         {0, 250, 12, 8},
         true,
         false},
        {"Lamp_Ele",
         [](const Form1Model& m) -> const Picture& { return m.Lamps[Lamp_Ele]; },
         {50, 250, 12, 8},
         true,
         false},
        {"Lamp_Ats",
         [](const Form1Model& m) -> const Picture& { return m.Lamps[Lamp_Ats]; },
         {60, 250, 12, 8},
         false,
         false},
        {"Lamp_G",
         [](const Form1Model& m) -> const Picture& { return m.Lamps[Lamp_G]; },
         {70, 250, 12, 8},
         false,
         true},
        {"Lamp_R",
         [](const Form1Model& m) -> const Picture& { return m.Lamps[Lamp_R]; },
         {110, 250, 12, 8},
         false,
         true},
        {"Lamp_P",
         [](const Form1Model& m) -> const Picture& { return m.Lamp_P; },
         {300, 310, 30, 40},
         true,
         true},
        {"Lamp_B",
         [](const Form1Model& m) -> const Picture& { return m.Lamp_B; },
         {320, 330, 30, 40},
         true,
         true},
        {"OtherImages1",
         [](const Form1Model& m) -> const Picture& { return m.OtherImages[0]; },
         {0, 100, 7, 9},
         true,
         true},
        {"OtherImages5",
         [](const Form1Model& m) -> const Picture& { return m.OtherImages[4]; },
         {4, 104, 7, 9},
         true,
         true},
        {"OtherImages6",
         [](const Form1Model& m) -> const Picture& { return m.OtherImages[5]; },
         {5, 105, 7, 9},
         false,
         false},
        {"OtherImages11",
         [](const Form1Model& m) -> const Picture& { return m.OtherImages[10]; },
         {10, 110, 7, 9},
         false,
         false},
    };
    // Has to stop the test on failure, since the cases index up to element 10.
    ASSERT_EQ(f.OtherImages.size(), 11u);
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture& p = c.get(f);
        EXPECT_EQ(p.name, c.name);
        // Compared as vectors so that a failure prints all four numbers.
        EXPECT_EQ(std::vector<int>({p.place.left, p.place.top, p.place.width, p.place.height}),
                  std::vector<int>({c.place.left, c.place.top, c.place.width, c.place.height}));
        EXPECT_EQ(p.visible, c.visible);
        EXPECT_EQ(p.transparent, c.transparent);
    }
    // Lamp_P and Lamp_B start empty: the notch indicator draws them.
    EXPECT_TRUE(f.Lamp_P.image.empty());

    // A needle gets its place and size; its bitmap only when it names one.
    const RotateImage& speed = f.Needles[Needle_Speed];
    // The size comes from the train file's 90 by 91, not from the 64 by 64 bitmap.
    EXPECT_EQ(std::vector<int>(
                  {speed.place.left, speed.place.top, speed.place.width, speed.place.height}),
              std::vector<int>({100, 260, 90, 91}));
    EXPECT_EQ(speed.bitmap.width, 64);
    const RotateImage& bc = f.Needles[Needle_BC];
    EXPECT_EQ(std::vector<int>({bc.place.left, bc.place.top, bc.place.width, bc.place.height}),
              std::vector<int>({200, 261, 50, 51}));
    EXPECT_TRUE(bc.bitmap.empty());
    EXPECT_TRUE(bc.visible);
}

TEST_F(CabBuilderTest, ZOrderIsCreationOrder) {
    writeFullCab();
    // The window already holds its design-time controls, so their count is taken first and skipped
    // when comparing.
    std::size_t design = ps->form1->zorder.size();
    buildCab(*ps);
    std::vector<std::string> names = zorderNames();
    std::vector<std::string> cab(names.begin() + static_cast<std::ptrdiff_t>(design), names.end());
    // Five needles have no key in the train text, yet they still take their place in the order.
    std::vector<std::string> expected = {
        "Panel",      "Panel2",       "StafImage", "StafImageB", "clock",     "Lamp_Door",
        "Lamp_Power", "Lamp_EB",      "Lamp_Gen",  "Lamp_Air",   "Lamp_Ele",  "Lamp_Ats",
        "Lamp_G",     "Lamp_YG",      "Lamp_Y",    "Lamp_YY",    "Lamp_R",    "Lamp_P",
        "Lamp_B",     "Needle_Speed", "Needle_BC", "Needle_SAP", "Needle_ER", "Needle_MR",
        "Needle_V",   "Needle_I"};
    for (int i = 1; i <= 11; ++i) {
        expected.push_back("OtherImages" + std::to_string(i));
    }
    EXPECT_EQ(cab, expected);
    // Built once per window: a second call adds nothing.
    buildCab(*ps);
    // The names were collected after the first call, so an equal size means the second one
    // appended nothing.
    EXPECT_EQ(ps->form1->zorder.size(), names.size());
}

TEST_F(CabBuilderTest, MissingLampPictureIsReportedAndTheOthersBuilt) {
    writeBmp("image\\lamp.bmp", 12, 8);
    readTrain(lines({"[Lamp_Door]", "image\\lamp.bmp", "1", "2", "[Lamp_Power]", "image\\gone.bmp",
                     "3", "4", "[Lamp_EB]", "image\\lamp.bmp", "5", "6"}));
    buildCab(*ps);
    // Only the missing picture is reported; the empty names of the other keys are not.
    EXPECT_EQ(host.messages, std::vector<std::string>({"image\\gone.bmp"}));
    const Form1Model& f = *ps->form1;
    EXPECT_TRUE(f.Lamps[Lamp_Power].image.empty());
    // The lamp without a picture keeps the position from its key, and the cab still counts as
    // built below.
    EXPECT_EQ(f.Lamps[Lamp_Power].place.left, 3);
    EXPECT_EQ(f.Lamps[Lamp_EB].image.width, 12);
    EXPECT_EQ(f.Lamps[Lamp_Door].image.width, 12);
    EXPECT_TRUE(f.cabBuilt);
}

TEST_F(CabBuilderTest, NoTimetablePicturesWithoutStaf) {
    buildCab(*ps);
    EXPECT_FALSE(ps->form1->hasStaf);
    for (const std::string& name : zorderNames()) {
        // rfind with position 0 tests for a prefix: it returns 0 exactly when the name starts with
        // StafImage.
        EXPECT_NE(name.rfind("StafImage", 0), 0u) << name;
    }
    EXPECT_TRUE(ps->form1->OtherImages.empty());
}

struct BrakeCheckCase {
    int brakeType;
    int brake;
    bool goesOn;
};

TEST_F(CabBuilderTest, BrakeStepCheck) {
    // Brake type 1 needs three steps: 2 stops the program, 3 goes on. Type 0 passes with a single
    // step.
    const std::vector<BrakeCheckCase> cases = {
        {1, 2, false}, {1, 0, false}, {1, 3, true}, {2, 8, true}, {0, 1, true}};
    for (const BrakeCheckCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.brakeType) + "/" + std::to_string(c.brake));
        // A fresh host per case, so that messages and the terminated flag don't carry over.
        TestHost h;
        ps->host = &h;
        ps->trainFile.BrakeType = c.brakeType;
        ps->trainFile.Brake = c.brake;
        EXPECT_EQ(brakeStepCheck(*ps), c.goesOn);
        EXPECT_EQ(h.terminated, !c.goesOn);
        EXPECT_EQ(h.messages,
                  c.goesOn ? std::vector<std::string>{}
                           : std::vector<std::string>{"Set the brake to three steps or more"});
    }
    // The last case's host is destroyed by now, so the state must point back to the fixture's own
    // before anything else uses it.
    ps->host = &host;
}

TEST_F(CabBuilderTest, CarsLabelAndDoorTemp) {
    ps->trainFile.Cars = 10;
    setCarsLabel(*ps);
    EXPECT_EQ(ps->form1->CarsLabel.caption, "現車10両");

    ps->train.TrainPrefix = "789";
    buildDoorTemp(*ps);
    EXPECT_FALSE(ps->form1->hasDoorTemp);

    writeBmp("image\\701_doortemp.bmp", 5, 25);
    ps->train.TrainPrefix = "701";
    // Counted after the 789 call, so the increase of one below belongs to the 701 picture alone.
    std::size_t before = ps->form1->zorder.size();
    buildDoorTemp(*ps);
    const Picture& d = ps->form1->door_temp;
    EXPECT_TRUE(ps->form1->hasDoorTemp);
    // Width and height are those of the bitmap just written.
    EXPECT_EQ(std::vector<int>({d.place.left, d.place.top, d.place.width, d.place.height}),
              std::vector<int>({40, 300, 5, 25}));
    EXPECT_EQ(d.image.height, 25);
    EXPECT_TRUE(d.visible);
    EXPECT_EQ(ps->form1->zorder.size(), before + 1);
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
} // namespace evo
