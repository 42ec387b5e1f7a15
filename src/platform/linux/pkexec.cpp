/*
 * Runs a program through pkexec and keeps pkexec's standard error in an in-memory file, so that
 * its refusals can be told apart afterwards. run builds pkexec's arguments, starts it and waits.
 * read_back then reads that file from offset zero, and outcome maps the exit code and the text
 * onto the elevation codes.
 */
#include "platform/linux/pkexec.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/elevation.h"
#include "platform/linux/spawn.h"

namespace vx::linux_pkexec {

namespace {

constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

// pkexec prints this (untranslated) when nobody can be asked.
constexpr std::string_view kNoAgentMessage = "No authentication agent found";

// The first bytes written to `fd`; pkexec's messages are short.
std::string read_back(int fd)
{
    std::string text(4096, '\0');
    ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    // A failed or empty read leaves an empty string, so outcome falls back to kElevationDeclined
    // for 126 and 127.
    text.resize(n > 0 ? std::size_t(n) : 0);
    return text;
}

} // namespace

int outcome(int exit_code, std::string_view error_text)
{
    if (exit_code != kPkexecDismissed && exit_code != kPkexecNotAuthorized)
        return exit_code;
    if (error_text.find(kNoAgentMessage) != std::string_view::npos)
        return kElevationNoAgent;
    return kElevationDeclined;
}

std::expected<int, std::string> run(const std::filesystem::path& pkexec, const std::filesystem::path& program,
                                    const std::vector<std::string>& args)
{
    std::vector<std::string> pkexec_args{program.string()};
    pkexec_args.insert(pkexec_args.end(), args.begin(), args.end());
    // pkexec's standard error is kept in memory to tell its refusals apart.
    int errors = ::memfd_create("vornelix-pkexec", MFD_CLOEXEC);
    // A bare name like "pkexec" is searched in PATH; a name with a folder is started at exactly
    // that path.
    auto search = pkexec.has_parent_path() ? linux_spawn::Search::exact_path : linux_spawn::Search::in_path;
    auto child = linux_spawn::start(pkexec, pkexec_args, linux_spawn::Detach::no, search, errors);
    if (!child) {
        if (errors >= 0)
            ::close(errors);
        return std::unexpected(child.error());
    }
    auto code = linux_spawn::wait_exit(*child);
    std::string error_text = errors >= 0 ? read_back(errors) : std::string();
    if (errors >= 0)
        ::close(errors);
    // A failure to wait is returned unchanged, without reading pkexec's text.
    if (!code)
        return code;
    return outcome(*code, error_text);
}

} // namespace vx::linux_pkexec
