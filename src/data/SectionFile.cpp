#include "data/SectionFile.h"

#include <cstring>
#include <string_view>

namespace evo {

namespace {

bool isEndOfList(const std::string& line) {
    return !line.empty() && line[0] == '#';
}

// A key line: its first N characters equal the key's first N, N being the key's own length
// unless the key says otherwise; a key that must stand alone matches only the whole line.
bool matches(const std::string& line, const SectionKey& key) {
    std::string_view k(key.key);
    if (key.alone) {
        return line == k;
    }
    std::size_t n = key.compareLength > 0 ? static_cast<std::size_t>(key.compareLength) : k.size();
    return std::string_view(line).substr(0, n) == k.substr(0, n);
}

} // namespace

const std::string& SectionReader::next() {
    current_ = text_.readLine();
    return current_;
}

std::string SectionReader::readText() {
    return next();
}

int SectionReader::readInt() {
    return toInteger(next(), text_);
}

Fixed4 SectionReader::readFixed4() {
    return toFixed4(next(), text_);
}

long double SectionReader::readExtended() {
    return toExtended(next(), text_);
}

void SectionReader::readList(
    int& count, int capacity, int linesPerEntry,
    const std::function<void(int index, const std::string& firstLine)>& readEntry, int first) {
    count = first;
    while (true) {
        // A copy: readEntry moves the current line on.
        std::string firstLine = next();
        if (isEndOfList(firstLine)) {
            return;
        }
        if (count < 0 || count >= capacity) {
            rangeError(text_);
        }
        int start = text_.lineNumber();
        if (readEntry) {
            readEntry(count, firstLine);
        }
        // Every entry takes its fixed number of lines, whatever the entry reader consumed.
        while (text_.lineNumber() - start < linesPerEntry - 1) {
            next();
        }
        ++count;
    }
}

void readSectionFile(TextReader& text, std::span<const SectionKey> table) {
    SectionReader reader(text);
    while (!text.eof()) {
        reader.next();
        // Each key is tested against the line last read: after a match, the value lines read
        // for it are what the keys after it see.
        for (const SectionKey& key : table) {
            if (key.key == nullptr || matches(reader.current(), key)) {
                if (key.read) {
                    key.read(reader);
                }
            }
        }
    }
}

} // namespace evo
