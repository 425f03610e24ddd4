/*
 * Finds and loads the translation files of one language and serves texts from them, directly or
 * through the running application. Construction only loads; install() hands the translators to Qt
 * once an application object exists, and the destructor takes them back. Error texts go the other
 * way round: shownError() matches a Japanese line against the Japanese wordings and answers with
 * the English source text. The user's language choice is read and written here too, through
 * QSettings.
 */
#include "i18n/ProgramTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <filesystem>
#include <system_error>

#include "common/Texts.h"

namespace evo {

namespace {

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("evoruvozu"),
                     QStringLiteral("evoruvozu"));
}

} // namespace

std::string savedLanguageChoice(const QSettings& store) {
    return store.value(QString::fromLatin1(LanguageSettingKey)).toString().toStdString();
}

void saveLanguageChoice(QSettings& store, const std::string& code) {
    store.setValue(QString::fromLatin1(LanguageSettingKey), QString::fromStdString(code));
    // setValue() alone may leave the change in memory for a while; sync() writes it to the store
    // now.
    store.sync();
}

std::string savedLanguageChoice() {
    return savedLanguageChoice(store());
}

void saveLanguageChoice(const std::string& code) {
    // A named object, because the overload takes a non-const reference, which a temporary cannot
    // bind to.
    QSettings s = store();
    saveLanguageChoice(s, code);
}

std::string programDirectory(const char* argv0) {
    std::error_code ec;
    // The link names the real executable even when argv[0] is a bare name found through PATH. The
    // error code keeps a failure from throwing, so the fallback below gets its turn.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) {
        return self.parent_path().string();
    }
    if (argv0 != nullptr) {
        // A relative argv[0] is resolved against the current directory, so this holds only while
        // that is still the one the program was started in.
        return std::filesystem::absolute(argv0, ec).parent_path().string();
    }
    return {};
}

std::string findTranslationsDir(const std::string& programDir) {
    const QString dir = QString::fromStdString(programDir);
    // The first match wins. For "/usr/bin" the folders tried are
    // "/usr/share/evoruvozu/translations", "/usr/translations" and "/usr/bin".
    for (const QString& rel : {QStringLiteral("/../share/evoruvozu/translations"),
                               QStringLiteral("/../translations"), QString()}) {
        const QString candidate = QDir::cleanPath(dir + rel);
        // The English file stands for the whole set: a folder holding only the Japanese one is
        // passed over.
        if (QFileInfo::exists(candidate + QStringLiteral("/evoruvozu_en.qm"))) {
            return candidate.toStdString();
        }
    }
    return {};
}

ProgramTexts::ProgramTexts(Language language, const std::string& programDir)
    : language_(language), programDir_(programDir), program_(std::make_unique<QTranslator>()),
      qt_(std::make_unique<QTranslator>()) {
    const std::string dir = findTranslationsDir(programDir);
    const QString code = QString::fromLatin1(languageCode(language));
    if (!dir.empty()) {
        // A failed load leaves the translator empty, so translate() gives source texts and
        // install() skips it.
        loaded_ = program_->load(QStringLiteral("evoruvozu_") + code, QString::fromStdString(dir));
    }
    // Qt's own texts are in English already; the Japanese ones come with Qt.
    if (language == Language::Japanese) {
        (void)qt_->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
}

ProgramTexts::~ProgramTexts() {
    // The application may be gone before this object; then there is nothing to remove the
    // translators from.
    if (installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(program_.get());
        QCoreApplication::removeTranslator(qt_.get());
    }
}

void ProgramTexts::install() {
    // Without an application installed_ stays false, so a later call can still do the work.
    if (installed_ || QCoreApplication::instance() == nullptr) {
        return;
    }
    // Qt asks the translator installed last first, so the program's own goes in after Qt's and
    // wins where both know a text.
    if (!qt_->isEmpty()) {
        QCoreApplication::installTranslator(qt_.get());
    }
    if (!program_->isEmpty()) {
        QCoreApplication::installTranslator(program_.get());
    }
    // The windows ask the default locale which language they show.
    QLocale::setDefault(
        QLocale(language_ == Language::Japanese ? QLocale::Japanese : QLocale::English));
    installed_ = true;
}

QString ProgramTexts::translate(const char* context, const char* source) const {
    const QString shown = program_->translate(context, source);
    return shown.isEmpty() ? QString::fromUtf8(source) : shown;
}

std::string ProgramTexts::text(const char* context, const char* source) const {
    return translate(context, source).toStdString();
}

namespace {

// The English wording of the data readers' errors; their Japanese translations are the texts
// the readers give. %1 stands for a name or a value.
constexpr const char* DataErrorTexts[] = {
    EVO_TRANSLATE_NOOP("Core", "The file cannot be found"),
    EVO_TRANSLATE_NOOP("Core", "The file %1 cannot be opened"),
    EVO_TRANSLATE_NOOP("Core", "'%1' is not a whole number"),
    EVO_TRANSLATE_NOOP("Core", "'%1' is not a number"),
    EVO_TRANSLATE_NOOP("Core", "Range check error"),
};

} // namespace

std::string ProgramTexts::shownError(const std::string& text) const {
    if (language_ != Language::English) {
        return text;
    }
    const std::size_t end = text.find('\n');
    const std::string first = text.substr(0, end);
    // The rest keeps its leading newline, so adding it to the English first line restores the
    // text's layout.
    const std::string rest = end == std::string::npos ? std::string() : text.substr(end);
    // The Japanese wordings come from the Japanese translation file itself.
    QTranslator japanese;
    const std::string dir = findTranslationsDir(programDir_);
    if (dir.empty() ||
        !japanese.load(QStringLiteral("evoruvozu_ja"), QString::fromStdString(dir))) {
        return text;
    }
    for (const char* english : DataErrorTexts) {
        const std::string wording = japanese.translate(CoreTextContext, english).toStdString();
        // A wording missing from the file comes back empty and would otherwise equal an empty
        // first line.
        if (wording.empty()) {
            continue;
        }
        const std::size_t at = wording.find("%1");
        if (at == std::string::npos) {
            if (first == wording) {
                return english + rest;
            }
            continue;
        }
        const std::string before = wording.substr(0, at);
        const std::string after = wording.substr(at + 2);
        // The length check keeps the two parts from overlapping: with "ab" before and "bc" after,
        // "abc" passes both other tests, and the length 3 - 2 - 2 would wrap around.
        if (first.size() >= before.size() + after.size() && first.starts_with(before) &&
            first.ends_with(after)) {
            const std::string value =
                first.substr(before.size(), first.size() - before.size() - after.size());
            return withArgs(english, {value}) + rest;
        }
    }
    return text;
}

} // namespace evo
