#pragma once
// The plugins of the web-view application that the native side uses
// directly: opener, notifications and the single-instance guard (the
// start-up registration is platform/autostart.h).

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notifier.h"

namespace vx {

// Opens an address (or a folder given as a file:// URI) with the
// desktop's default handler.
std::expected<void, std::string> open_with_default_handler(std::string_view uri);
std::expected<void, std::string> open_folder(const std::filesystem::path& folder);

// Desktop notifications through libnotify; shown from the main loop.
std::unique_ptr<Notifier> make_desktop_notifier();

// The single-instance guard: a unix socket named for the application in
// the user's runtime folder. Its handler runs on the main loop.
class SingleInstance {
public:
    using Handler = std::function<void(std::vector<std::string> args, std::string cwd)>;

    enum class Outcome { primary, handed_over };

    // Either becomes the primary instance (listening from now on) or hands
    // `args` and `cwd` to the running one.
    static std::pair<Outcome, std::unique_ptr<SingleInstance>> acquire(const std::filesystem::path& socket_path,
                                                                       const std::vector<std::string>& args,
                                                                       const std::string& cwd, Handler handler);
    static std::filesystem::path default_socket_path(std::string_view identifier);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    struct Impl;

private:
    explicit SingleInstance(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

std::filesystem::path current_executable();

} // namespace vx
