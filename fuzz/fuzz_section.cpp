/*
 * Runs the section parser over the input with handlers that store what they read into locals of
 * the fuzz function. The handlers capture those locals by reference, so the locals are declared
 * before the table and outlive the parse. The values are not checked afterwards: a DataError is an
 * accepted result, and what the fuzzer looks for is a crash or another exception.
 */
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/DataError.h"
#include "data/SectionFile.h"

// A section file of every value kind against a small key table: single, fixed-count and list
// keys, a key that must stand alone, a keyless rule and a list that starts at an offset.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text;
    int number = 0;
    evo::Fixed4 fixed;
    long double extended = 0;
    std::array<int, 3> xyz{};
    std::array<std::string, 8> names{};
    std::array<int, 8> frames{};
    int count = 0;
    std::array<std::string, 4> words{};
    int wordCount = 0;
    int rulePasses = 0;
    const std::array<evo::SectionKey, 9> table{{
        {"[Text]", [&](evo::SectionReader& r) { text = r.readText(); }},
        {"[Int]", [&](evo::SectionReader& r) { number = r.readInt(); }},
        {nullptr, [&](evo::SectionReader&) { ++rulePasses; }},
        {"[Fixed]", [&](evo::SectionReader& r) { fixed = r.readFixed4(); }},
        {"[Ext]", [&](evo::SectionReader& r) { extended = r.readExtended(); }},
        {"[XYZ]",
         [&](evo::SectionReader& r) {
             for (int& v : xyz) {
                 v = r.readInt();
             }
         }},
        {"[List]",
         [&](evo::SectionReader& r) {
             // The array size is passed as the list's capacity. The callback gets an item's first
             // value as text and reads the second itself. at() throws std::out_of_range for an
             // index of 8 or more, which the DataError handler does not catch.
             r.readList(count, int(names.size()), 2, [&](int i, const std::string& first) {
                 names.at(i) = first;
                 frames.at(i) = r.readInt();
             });
         }},
        {"[Words]",
         [&](evo::SectionReader& r) {
             r.readList(
                 wordCount, int(words.size()), 1,
                 [&](int i, const std::string& first) { words.at(i) = first; }, 2);
         }},
        {"[Sound]", [&](evo::SectionReader& r) { number = r.readInt(); }, 10, true},
    }};
    evo::TextReader reader(std::string(reinterpret_cast<const char*>(data), size), "f.txt");
    try {
        evo::readSectionFile(reader, table);
    } catch (const evo::DataError& e) {
        (void)e.report();
    }
    return 0;
}
