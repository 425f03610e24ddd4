#include "checker/CheckContext.h"

#include "platform/Host.h"

namespace evo {

void CheckContext::add(const char* id, const std::string& file, int line, std::string text) {
    const CheckInfo* info = findCheck(id);
    // An id that is not in the checks table still yields a finding, graded as an error.
    findings.push_back(
        {file, line, id, info != nullptr ? info->severity : Severity::Error, std::move(text)});
}

std::string CheckContext::shown(std::string_view sjis) const {
    return media.host != nullptr ? media.host->toDisplay(sjis) : std::string(sjis);
}

int keyLine(const ReadLog& log, std::string_view key) {
    const ReadLog::Key* k = log.find(key);
    return k != nullptr ? k->line : 0;
}

const std::vector<ReadLog::Entry>& entriesOf(const ReadLog& log, std::string_view key) {
    // Static because a reference to it is returned and must outlive the call.
    static const std::vector<ReadLog::Entry> none;
    const ReadLog::Key* k = log.find(key);
    return k != nullptr ? k->entries : none;
}

int entryLine(const ReadLog& log, std::string_view key, int i, int offset) {
    const auto& entries = entriesOf(log, key);
    if (i < 0 || i >= static_cast<int>(entries.size())) {
        return 0;
    }
    return entries[static_cast<std::size_t>(i)].line + offset;
}

bool entryOk(const ReadLog& log, std::string_view key, int i) {
    const auto& entries = entriesOf(log, key);
    return i >= 0 && i < static_cast<int>(entries.size()) &&
           !entries[static_cast<std::size_t>(i)].failed;
}

} // namespace evo
