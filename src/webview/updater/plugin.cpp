#include "webview/updater/plugin.h"

#include "webview/updater/updater.h"

namespace vx::updater {

namespace {

OrderedJson update_answer(const Release& release, const std::string& current)
{
    OrderedJson answer = OrderedJson::object();
    answer["version"] = release.version;
    answer["currentVersion"] = current;
    answer["date"] = release.pub_date.empty() ? OrderedJson(nullptr) : OrderedJson(release.pub_date);
    answer["body"] = release.notes;
    return answer;
}

} // namespace

std::expected<OrderedJson, std::string> updater_command(Updater& updater, std::string_view name, const Json& args,
                                                        EventSink& events)
{
    if (name == "plugin:updater|check") {
        auto found = updater.check();
        if (!found)
            return std::unexpected(found.error());
        if (!*found)
            return OrderedJson(nullptr);
        return update_answer(**found, updater.settings().running_version);
    }
    if (name == "plugin:updater|download") {
        std::string version;
        if (!args.contains("version") || !read_string(&args["version"], version))
            return std::unexpected(std::string("invalid args `version` for command download"));
        DownloadObserver observer;
        observer.started = [&events](std::optional<std::uint64_t> length) {
            OrderedJson data = OrderedJson::object();
            data["contentLength"] = length ? OrderedJson(*length) : OrderedJson(nullptr);
            events.emit(kDownloadEvent, OrderedJson{{"event", "Started"}, {"data", data}});
        };
        observer.progress = [&events](std::size_t chunk) {
            events.emit(kDownloadEvent, OrderedJson{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
        };
        if (auto done = updater.download(version, observer); !done)
            return std::unexpected(done.error());
        events.emit(kDownloadEvent, OrderedJson{{"event", "Finished"}, {"data", nullptr}});
        return OrderedJson(nullptr);
    }
    if (name == "plugin:updater|install") {
        if (auto done = updater.install(); !done)
            return std::unexpected(done.error());
        return OrderedJson(nullptr);
    }
    if (name == "plugin:updater|download_and_install")
        return std::unexpected(std::string("download and install are separate steps: download, then install"));
    return std::unexpected("command " + std::string(name) + " not found");
}

} // namespace vx::updater
