// Linked into every test program: the process gets a settings folder and a data folder of its
// own before any test runs, so that no test reads the user's settings (the last folder, the
// window places) or leaves drive records in the user's home. A process without a runtime
// folder (a root shell, CI) gets a private one too, so that Qt and libpulse leave no folders of
// their own in /tmp, and a temporary folder of its own; and the C.UTF-8 locale, so that the
// programs' texts are English whatever the developer's shell says. A test may still point any of
// them elsewhere; programs it starts inherit them.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

class PrivateHome {
public:
    PrivateHome() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) {
            return;
        }
        std::string pattern = (base / "evo-test-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        root_ = pattern;
        owner_ = ::getpid();
        // One language whatever the developer's shell says: the programs' texts in English
        // (a test of the languages sets its own LANG).
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "C.UTF-8", 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        // Temporary files too, of the tests and of the programs they start (also of one that
        // a test ends with a signal, which removes nothing). Beside the home, not in it: like
        // /tmp it is open to every user (a test may run a child as another one), sticky.
        std::string tmpPattern = (base / "evo-test-tmp-XXXXXX").string();
        if (::mkdtemp(tmpPattern.data()) != nullptr) {
            tmp_ = tmpPattern;
            std::filesystem::permissions(
                tmp_, std::filesystem::perms::all | std::filesystem::perms::sticky_bit, ec);
            ::setenv("TMPDIR", tmp_.c_str(), 1);
        }
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            const std::filesystem::path dir = root_ / "runtime";
            std::filesystem::create_directory(dir, ec);
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
            if (!ec) {
                ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            }
        }
    }
    ~PrivateHome() {
        // A forked child that exits normally must not take the folder from its parent.
        if (!root_.empty() && ::getpid() == owner_) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
            if (!tmp_.empty()) {
                std::filesystem::remove_all(tmp_, ec);
            }
        }
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::filesystem::path root_;
    std::filesystem::path tmp_;
    pid_t owner_ = 0;
};

const PrivateHome home;

} // namespace
