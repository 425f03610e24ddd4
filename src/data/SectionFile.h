#pragma once

#include <functional>
#include <span>
#include <string>

#include "common/Fixed4.h"
#include "data/TextFile.h"

namespace evo {

// Reading the value lines of one key. Each line read becomes the current line, against which
// the keys after the matched one are tested.
class SectionReader {
public:
    explicit SectionReader(TextReader& text) : text_(text) {}

    TextReader& text() { return text_; }
    const std::string& current() const { return current_; }
    // Reads the next line and makes it the current line.
    const std::string& next();

    std::string readText();
    int readInt();
    Fixed4 readFixed4();
    long double readExtended();

    // A list of entries of `linesPerEntry` lines: count := first; then until an entry's first
    // line begins with "#": raises the range error when count reaches capacity, otherwise
    // calls readEntry(index, firstLine) (which reads the remaining lines) and counts it.
    // In collect mode an error inside an entry is logged and the next entry is read; past the
    // capacity the remaining entries are only skipped; at the end of the file the list ends.
    void readList(int& count, int capacity, int linesPerEntry,
                  const std::function<void(int index, const std::string& firstLine)>& readEntry,
                  int first = 0);

    // For lists read entry by entry outside readList: notes the current line as the first
    // line of an entry of the key being read (collect mode only).
    void noteEntry();
    // Runs the reading of one entry. An error propagates, or in collect mode is logged (the
    // entry marked failed) and false is returned.
    bool readEntry(const std::function<void()>& read);

private:
    TextReader& text_;
    std::string current_;
};

// One key of a file's table. `compareLength` 0 compares over the key's own length; the keys
// "[Sound]" and "[CP_Cnt]" use 10 with `alone` (the line must be the key alone). An entry
// without a key is a rule run in every pass of the reading loop at its place in the table.
struct SectionKey {
    const char* key = nullptr;
    std::function<void(SectionReader&)> read;
    int compareLength = 0;
    bool alone = false;
};

// Reads a whole section file against its table, in table order.
void readSectionFile(TextReader& text, std::span<const SectionKey> table);

} // namespace evo
