#pragma once

#include <QByteArray>
#include <QJsonParseError>
#include <QString>

#include <string_view>
#include <utility>
#include <vector>

namespace evo {

// One field of a JSON object: its name (the text between the quotes) and its value's text.
using JsonField = std::pair<std::string_view, std::string_view>;

// Splits a compact JSON object such as a state line into its top-level fields, in order,
// without building its values: the stream compares the values' texts from one state line to
// the next. False when the text is not one object of that form.
bool splitJsonFields(std::string_view object, std::vector<JsonField>& out);

// Whether an object anywhere in a JSON text that Qt has read gives one key twice (Qt keeps the
// last). Keys are compared as the strings they spell, escapes decoded.
bool hasDuplicateKeys(const QByteArray& json);

// What is wrong with a JSON text Qt could not read, in English whatever language the program
// shows (Qt's own errorString() is translated once Qt's texts are), with the offset Qt names.
QString jsonErrorText(const QJsonParseError& error);

} // namespace evo
