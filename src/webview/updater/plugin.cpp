/*
 * Binds the updater to page commands: each registration wraps one Updater call in a pool-run
 * lambda that holds the updater by reference, turning an error string into an unexpected result
 * and success into null or the release's JSON. download_reporting turns the download observer's
 * callbacks into "update-download" events. updater_command builds a fresh table on each call and
 * runs one entry on the caller's thread.
 */
#include "webview/updater/plugin.h"

#include "platform/event_names.h"
#include "webview/plugin_commands.h"
#include "webview/updater/updater.h"

namespace vx::updater {

namespace {

// Shapes a found release for the page; an empty pub_date becomes JSON null rather than an empty
// string, while the notes pass through as they are.
OrderedJson update_answer(const Release& release, const std::string& current)
{
    OrderedJson answer = OrderedJson::object();
    answer["version"] = release.version;
    answer["currentVersion"] = current;
    answer["date"] = release.pub_date.empty() ? OrderedJson(nullptr) : OrderedJson(release.pub_date);
    answer["body"] = release.notes;
    return answer;
}

// Downloads and verifies `version`, reporting on "update-download" as it
// goes: "Started" with the announced length, "Progress" with each chunk's,
// "Finished" once the package is verified.
std::expected<void, std::string> download_reporting(Updater& updater, const std::string& version, EventSink& events)
{
    DownloadObserver observer;
    // The length is absent when the response announced none, and contentLength is then null.
    observer.started = [&events](std::optional<std::uint64_t> length) {
        OrderedJson data = OrderedJson::object();
        data["contentLength"] = length ? OrderedJson(*length) : OrderedJson(nullptr);
        events.emit(event_name::kUpdateDownload, OrderedJson{{"event", "Started"}, {"data", data}});
    };
    // Receives the paced sums from Updater::download, so one chunkLength may cover several
    // received chunks.
    observer.progress = [&events](std::size_t chunk) {
        events.emit(event_name::kUpdateDownload,
                    OrderedJson{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
    };
    if (auto done = updater.download(version, observer); !done)
        return done;
    // Emitted only after download returned success, which includes the signature check; a failed
    // download ends without "Finished".
    events.emit(event_name::kUpdateDownload, OrderedJson{{"event", "Finished"}, {"data", nullptr}});
    return {};
}

} // namespace

void register_updater_commands(PluginCommands& t, Updater& updater)
{
    t.add("plugin:updater|check", PluginRun::pool, [&updater](PluginCall&) -> CommandResult {
        auto found = updater.check();
        if (!found)
            return std::unexpected(found.error());
        // The check succeeded, but the feed's release is not newer than the running version.
        if (!*found)
            return OrderedJson(nullptr);
        return update_answer(**found, updater.settings().running_version);
    });
    t.add("plugin:updater|download", PluginRun::pool, {"version"},
          [&updater](PluginCall& call, std::string version) -> CommandResult {
              if (auto done = download_reporting(updater, version, call.events); !done)
                  return std::unexpected(done.error());
              return OrderedJson(nullptr);
          });
    t.add("plugin:updater|install", PluginRun::pool, [&updater](PluginCall&) -> CommandResult {
        if (auto done = updater.install(); !done)
            return std::unexpected(done.error());
        return OrderedJson(nullptr);
    });
    // Install runs only when the download and its check succeeded; "Finished" has already been
    // sent before the install starts.
    t.add("plugin:updater|download_and_install", PluginRun::pool, {"version"},
          [&updater](PluginCall& call, std::string version) -> CommandResult {
              if (auto done = download_reporting(updater, version, call.events); !done)
                  return std::unexpected(done.error());
              if (auto done = updater.install(); !done)
                  return std::unexpected(done.error());
              return OrderedJson(nullptr);
          });
}

std::expected<OrderedJson, std::string> updater_command(Updater& updater, std::string_view name, const Json& args,
                                                        EventSink& events)
{
    PluginCommands table;
    register_updater_commands(table, updater);
    const PluginCommands::Entry* entry = table.find(name);
    if (!entry)
        return std::unexpected("command " + std::string(name) + " not found");
    AppContext context;
    PluginCall call{context, "main", {}, events, {}};
    // When run produces no result, the error "no answer" is returned instead.
    return PluginCommands::run(*entry, call, args).value_or(std::unexpected(std::string("no answer")));
}

} // namespace vx::updater
