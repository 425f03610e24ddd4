/*
 * Reads the screen texts and menu captions by handing readSectionFile a table of keys and
 * closures. Texts are stored in ps.strings as bytes, while captions pass through setCaption, which
 * converts them when there is a host. The form is looked up once, before the table is built, so it
 * must already exist for captions to be set.
 */
#include "data/StringFile.h"

#include <array>

#include "common/ProgramState.h"
#include "data/SectionFile.h"
#include "platform/Host.h"

namespace evo {

namespace {

// A menu caption from the file's bytes; kept as they are when no host converts them.
void setCaption(const ProgramState& ps, MenuItem* item, const std::string& bytes) {
    if (item != nullptr) {
        item->caption = ps.host ? ps.host->toDisplay(bytes) : bytes;
    }
}

// Returns the first item with that name, or null, which setCaption ignores. The pointer is good
// only while menu.items is not changed.
MenuItem* findItem(MenuItem& menu, const std::string& name) {
    for (MenuItem& item : menu.items) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

void readStringFile(ProgramState& ps) {
    TextReader text = openDataFile(ps, "string.txt");
    readStrings(ps, text);
}

void readStrings(ProgramState& ps, TextReader& text) {
    ScreenStrings& s = ps.strings;
    Form1Model* form = ps.form1.get();
    auto textKey = [](const char* key, std::string& into) {
        return SectionKey{key, [&into](SectionReader& r) { into = r.readText(); }};
    };
    auto captionKey = [&ps, form](const char* key, MenuItem Form1Model::*menu) {
        return SectionKey{key, [&ps, form, menu](SectionReader& r) {
                              // readText runs even without a form, so the caption line is consumed
                              // either way and the reader keeps its place.
                              setCaption(ps, form ? &(form->*menu) : nullptr, r.readText());
                          }};
    };
    const std::array<SectionKey, 16> table{
        textKey("[Forward]", s.ForwardText),
        textKey("[Neutral]", s.NeutralText),
        textKey("[Reverse]", s.ReverseText),
        textKey("[Stop]", s.StopText),
        textKey("[Pass]", s.PassText),
        textKey("[Stop2]", s.Stop2Text),
        textKey("[Neut]", s.NeutText),
        textKey("[Neut2]", s.Neut2Text),
        textKey("[Apply]", s.ApplyText),
        textKey("[Hold]", s.HoldText),
        textKey("[Hold2]", s.Hold2Text),
        textKey("[EB]", s.EBText),
        captionKey("[Start]", &Form1Model::start1),
        captionKey("[Move]", &Form1Model::GoTo1),
        SectionKey{"[Display]",
                   [&ps, form](SectionReader& r) {
                       // The menu's caption, then its item's.
                       setCaption(ps, form ? &form->Show1 : nullptr, r.readText());
                       // Two separate statements keep the two reads in file order. The second line
                       // is consumed even if "menu_d1" is not found.
                       setCaption(ps, form ? findItem(form->Show1, "menu_d1") : nullptr,
                                  r.readText());
                   }},
        captionKey("[Control]", &Form1Model::Controller1),
    };
    readSectionFile(text, table);
}

} // namespace evo
