/*
 * Checks a file the user picked as a program. resolve_picked_program refuses missing files and
 * folders, hands regular ".desktop" files to from_launcher, and accepts other regular files with
 * an execute bit. from_launcher resolves the program of the entry's Exec line on the search path,
 * except that a Flatpak launcher gives the file name of its "--command=" argument. Each refusal is
 * a message in the current language built by refuse, and picked_program_check binds the check to
 * the program search path.
 */
#include "pickers/linux/picked_program.h"

#include <filesystem>

#include "pickers/linux/desktop_entry.h"
#include "pickers/linux/desktop_shortcuts.h"
#include "pickers/picked_program_check.h"
#include "util/lang.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> refuse(std::string_view turkish, std::string_view english)
{
    // localize picks one of the two texts; the std::unexpected converts into the std::expected
    // results of the callers.
    return std::unexpected(std::string(localize(turkish, english)));
}

bool any_exec_bit(fs::perms perms)
{
    // True when any of the owner, group or others execute bits is set, whoever the current user
    // is.
    return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// The program a Flatpak launcher ("flatpak run [options] APP-ID") runs, when
// it names one; the app's own sandbox path means nothing outside it.
std::optional<std::string> flatpak_command(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg.starts_with("--command=") && arg.size() > 10)
            return fs::path(arg.substr(10)).filename().string();
    return std::nullopt;
}

std::expected<PickedProgram, std::string> from_launcher(const std::string& path, std::string_view search_path)
{
    auto starts_nothing
        = [] { return refuse("Bu kısayol bir program başlatmıyor", "That launcher doesn't start a program"); };
    auto entry = read_desktop_entry(path);
    if (!entry || entry->type != "Application")
        return starts_nothing();
    auto args = split_exec(entry->exec);
    auto program = exec_program(entry->exec);
    if (!args || !program)
        return starts_nothing();
    if (fs::path(*program).filename() == "flatpak") {
        auto command = flatpak_command(*args);
        if (!command)
            return refuse("Bu Flatpak kısayolu hangi programı başlattığını söylemiyor",
                          "That Flatpak launcher doesn't say which program it starts");
        // For a Flatpak launcher the last value is the launcher's own path, while a found program
        // gives its own path in both places.
        return PickedProgram{entry->name, *command, path};
    }
    auto found = find_program(*program, search_path);
    std::error_code ec;
    // The found program must be a regular file, links followed, with an execute bit; the
    // error_code overloads turn failures into a refusal instead of an exception.
    if (!found || !fs::is_regular_file(*found, ec) || !any_exec_bit(fs::status(*found, ec).permissions()))
        return refuse("Bu kısayolun başlattığı program bulunamadı", "The program that launcher starts wasn't found");
    return PickedProgram{entry->name, found->string(), found->string()};
}

} // namespace

std::expected<PickedProgram, std::string> resolve_picked_program(const std::string& path, std::string_view search_path)
{
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // fs::status follows links, so a link is judged by its target and a broken link counts as not
    // found.
    if (ec || !fs::exists(status))
        return refuse("Dosya bulunamadı", "The file wasn't found");
    if (fs::is_directory(status))
        return refuse("Bu bir klasör; bir program seç", "That is a folder; pick a program");
    // A regular ".desktop" file is always read as a launcher, even when it has an execute bit.
    if (fs::is_regular_file(status) && fs::path(path).extension() == ".desktop")
        return from_launcher(path, search_path);
    if (!fs::is_regular_file(status) || !any_exec_bit(status.permissions()))
        return refuse("Bu dosya çalıştırılabilir bir program değil", "That file isn't an executable program");
    // A plain program has an empty name and its picked path in both path values.
    return PickedProgram{"", path, path};
}

} // namespace vx

namespace vx {

PickedProgramCheck picked_program_check()
{
    // The search path is read again each time the check runs.
    return [](const std::string& path) { return resolve_picked_program(path, program_search_path()); };
}

} // namespace vx
