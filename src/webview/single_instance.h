#pragma once
// The single-instance plugin: one running program per user. A second start
// hands its arguments and working folder to the running one and ends
// (linux/: a unix socket named for the application in the user's runtime
// folder). The handler runs on the main loop.
//
// On Windows the running instance also answers an installer that asks it
// to quit (single_instance_window.h has the message): the quit handler
// runs the program's own quit and says whether it is under way.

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

    enum class QuitAnswer {
        quitting,  // the quit runs (or ran already): the process ends by itself
        refused,   // the program must go on (a strict focus phase)
        not_ready, // not started far enough to quit in order
    };
    using QuitHandler = std::function<QuitAnswer()>;

    // refused: an instance runs but did not take the hand-over: a message
    // past the 1 MiB it takes, or (Linux) a connection it ended or let time
    // out, or (Windows) an answer that was no or never came, or no window
    // within 5 s of finding its mutex; this start must not run beside it.
    enum class Outcome { primary, handed_over, refused };

    // Either becomes the primary instance (listening from now on) or hands
    // `args` and `cwd` to the running one.
    static std::pair<Outcome, std::unique_ptr<SingleInstance>> acquire(const std::filesystem::path& socket_path,
                                                                       const std::vector<std::string>& args,
                                                                       const std::string& cwd, Handler handler);
    static std::filesystem::path default_socket_path(std::string_view identifier);

    // From now on a quit request is answered by `handler`, on the main loop.
    // Linux has no such request: a package update replaces the file under
    // the running program.
    void answer_quit_requests(QuitHandler handler);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    struct Impl;

private:
    explicit SingleInstance(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace vx
