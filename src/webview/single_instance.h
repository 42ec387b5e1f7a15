#pragma once
// The single-instance plugin: one running program per user. A second start
// hands its arguments and working folder to the running one and ends
// (linux/: a unix socket named for the application in the user's runtime
// folder). The handler runs on the main loop.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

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

} // namespace vx
