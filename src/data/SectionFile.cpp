#include "data/SectionFile.h"

#include <cstring>
#include <string_view>

#include "common/DataError.h"
#include "data/ReadLog.h"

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

void SectionReader::noteEntry() {
    ReadLog* log = text_.log();
    if (log != nullptr && !log->keys.empty()) {
        log->keys.back().entries.push_back({text_.lineNumber(), current_, false});
    }
}

bool SectionReader::readEntry(const std::function<void()>& read) {
    ReadLog* log = text_.log();
    if (log == nullptr) {
        read();
        return true;
    }
    try {
        read();
        return true;
    } catch (const DataError& e) {
        log->errors.push_back(e);
        if (!log->keys.empty() && !log->keys.back().entries.empty()) {
            log->keys.back().entries.back().failed = true;
        }
        return false;
    }
}

void SectionReader::readList(
    int& count, int capacity, int linesPerEntry,
    const std::function<void(int index, const std::string& firstLine)>& readEntry, int first) {
    count = first;
    const bool collecting = text_.log() != nullptr;
    bool full = false; // collect mode: the capacity error was logged, the rest is skipped
    while (true) {
        // A copy: readEntry moves the current line on.
        std::string firstLine = next();
        if (isEndOfList(firstLine)) {
            return;
        }
        int start = text_.lineNumber();
        bool ok = true;
        if (!full) {
            noteEntry();
            ok = this->readEntry([&] {
                if (count < 0 || count >= capacity) {
                    rangeError(text_);
                }
                if (readEntry) {
                    readEntry(count, firstLine);
                }
            });
            full = collecting && (count < 0 || count >= capacity);
        }
        // Every entry takes its fixed number of lines, whatever the entry reader consumed.
        while (text_.lineNumber() - start < linesPerEntry - 1) {
            next();
        }
        if (!full) {
            ++count;
        }
        // Past the end of the file only empty lines follow: a collecting reader stops there
        // once they fail, as the preparation would have.
        if (collecting && (!ok || full) && text_.eof()) {
            return;
        }
    }
}

void readSectionFile(TextReader& text, std::span<const SectionKey> table) {
    SectionReader reader(text);
    ReadLog* log = text.log();
    while (!text.eof()) {
        reader.next();
        // Each key is tested against the line last read: after a match, the value lines read
        // for it are what the keys after it see.
        for (const SectionKey& key : table) {
            if (key.key == nullptr || matches(reader.current(), key)) {
                if (!key.read) {
                    continue;
                }
                if (log == nullptr || key.key == nullptr) {
                    key.read(reader);
                    continue;
                }
                // Collect mode: an error ends this key's values; the next key is tested.
                log->keys.push_back({key.key, text.lineNumber(), false, {}});
                try {
                    key.read(reader);
                } catch (const DataError& e) {
                    log->errors.push_back(e);
                    log->keys.back().failed = true;
                }
            }
        }
    }
}

} // namespace evo
