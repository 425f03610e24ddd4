// Linked into every test program: the process gets a settings folder and a data folder of its
// own before any test runs, so that no test reads the user's settings (the last folder, the
// window places) or leaves drive records in the user's home. A test may still point either
// variable elsewhere; programs it starts inherit them.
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
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    }
    ~PrivateHome() {
        // A forked child that exits normally must not take the folder from its parent.
        if (!root_.empty() && ::getpid() == owner_) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
        }
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::filesystem::path root_;
    pid_t owner_ = 0;
};

const PrivateHome home;

} // namespace
