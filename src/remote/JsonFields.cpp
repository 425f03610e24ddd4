/*
 * Scans JSON as raw text, stepping over whole strings so that commas and brackets inside them are
 * not taken for structure. Splitting a state line walks key, colon, value and separator in turn
 * and hands back views into the caller's text, which must outlive them. The duplicate check keeps
 * a stack of open objects and arrays and expects a text that Qt has already parsed. The error text
 * is a lookup from Qt's error code. Nothing is kept between calls.
 */
#include "remote/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <set>

namespace evo {

namespace {

// The end of the string that starts at `at` (on its opening quote), past the closing quote;
// npos when it does not end.
std::size_t stringEnd(std::string_view s, std::size_t at) {
    for (std::size_t i = at + 1; i < s.size(); ++i) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string: in "a\"b" the quote at 3 is passed over and the result is 6.
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The end of the value that starts at `at`: the comma or closing brace of the object around
// it, outside strings, arrays and objects.
std::size_t valueEnd(std::string_view s, std::size_t at) {
    int depth = 0;
    for (std::size_t i = at; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            i = stringEnd(s, i);
            if (i == std::string_view::npos) {
                return i;
            }
            // stringEnd gives the place after the closing quote and the loop adds one more;
            // without this step back, the comma or brace right after a string would be missed.
            --i;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            // At depth 0 a '}' belongs to the surrounding object and ends the value; a ']' there
            // was never opened, so the split fails.
            if (depth == 0) {
                return c == '}' ? i : std::string_view::npos;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

// Spaces between a key, its colon and the next key are not skipped, so an indented object gives
// false. After a failure `out` may still hold the fields found so far.
bool splitJsonFields(std::string_view s, std::vector<JsonField>& out) {
    out.clear();
    if (s.size() < 2 || s.front() != '{' || s.back() != '}') {
        return false;
    }
    std::size_t i = 1;
    if (s[i] == '}') {
        return i + 1 == s.size();
    }
    for (;;) {
        if (i >= s.size() || s[i] != '"') {
            return false;
        }
        const std::size_t keyEnd = stringEnd(s, i);
        if (keyEnd == std::string_view::npos || keyEnd >= s.size() || s[keyEnd] != ':') {
            return false;
        }
        const std::size_t from = keyEnd + 1;
        const std::size_t to = valueEnd(s, from);
        if (to == std::string_view::npos || to == from) {
            return false;
        }
        // In {"a":1}, i is 1 and keyEnd is 4, so the key is the one character at 2; from is 5 and
        // to is 6, which gives the value 1. Escapes in both stay as written.
        out.emplace_back(s.substr(i + 1, keyEnd - i - 2), s.substr(from, to - from));
        if (s[to] == '}') {
            return to + 1 == s.size();
        }
        i = to + 1;
    }
}

bool hasDuplicateKeys(const QByteArray& json) {
    struct Level {
        bool object = false;
        bool expectKey = false;
        // Each open object has its own set, so {"a":{"a":1}} holds no duplicate.
        std::set<QString> keys;
    };
    std::vector<Level> levels;
    const std::string_view s(json.constData(), static_cast<std::size_t>(json.size()));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            const std::size_t end = stringEnd(s, i);
            if (end == std::string_view::npos) {
                return false;
            }
            // A string counts as a key only after '{' or a comma of its object; string values and
            // array elements are just stepped over.
            if (!levels.empty() && levels.back().object && levels.back().expectKey) {
                // Qt decodes the key: the same string read as a one-element array.
                const QByteArray token =
                    "[" + json.mid(static_cast<qsizetype>(i), static_cast<qsizetype>(end - i)) +
                    "]";
                const QString key = QJsonDocument::fromJson(token).array().at(0).toString();
                if (!levels.back().keys.insert(key).second) {
                    return true;
                }
                levels.back().expectKey = false;
            }
            i = end - 1;
        } else if (c == '{' || c == '[') {
            levels.push_back({c == '{', c == '{', {}});
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().object) {
            levels.back().expectKey = true;
        }
    }
    return false;
}

QString jsonErrorText(const QJsonParseError& error) {
    // Stays in use for an error code that no case below names.
    const char* what = "the text does not read as JSON";
    switch (error.error) {
    case QJsonParseError::NoError:
        return {};
    case QJsonParseError::UnterminatedObject:
        what = "an object is not closed";
        break;
    case QJsonParseError::MissingNameSeparator:
        what = "a key is not followed by ':'";
        break;
    case QJsonParseError::UnterminatedArray:
        what = "an array is not closed";
        break;
    case QJsonParseError::MissingValueSeparator:
        what = "a value is not followed by ','";
        break;
    case QJsonParseError::IllegalValue:
        what = "a value is not valid JSON";
        break;
    case QJsonParseError::TerminationByNumber:
        what = "the text ends inside a number";
        break;
    case QJsonParseError::IllegalNumber:
        what = "a number is not valid";
        break;
    case QJsonParseError::IllegalEscapeSequence:
        what = "an escape sequence is not valid";
        break;
    case QJsonParseError::IllegalUTF8String:
        what = "a string is not valid UTF-8";
        break;
    case QJsonParseError::UnterminatedString:
        what = "a string is not closed";
        break;
    case QJsonParseError::MissingObject:
        what = "an object was expected";
        break;
    case QJsonParseError::DeepNesting:
        what = "the text is nested too deeply";
        break;
    case QJsonParseError::DocumentTooLarge:
        what = "the text is too large";
        break;
    case QJsonParseError::GarbageAtEnd:
        what = "something follows the value";
        break;
    }
    return QStringLiteral("%1 at offset %2").arg(QLatin1String(what)).arg(error.offset);
}

} // namespace evo
