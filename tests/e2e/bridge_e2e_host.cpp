// The real bridge on the real port range, for the browser end-to-end test.
// Writes the extension folders into the data folder given as its argument,
// prints one JSON line per happening on standard output and takes commands
// on standard input:
//   focus <0|1> <endsAtMs> <domain,domain,...>   publishes the blocking state
//   clients                                       prints the live clients
//   quit                                          ends

#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "enforce/bridge_listener.h"
#include "enforce/extension_files.h"
#include "platform/event_sink.h"
#include "util/clock.h"
#include "util/json.h"

namespace {

// Serialises output so that lines from the event sink and from the command loop never interleave.
std::mutex out_mutex;

// One compact JSON object per line. std::endl flushes, so the reading process sees each line at
// once.
void print(const vx::OrderedJson& line)
{
    std::lock_guard lock(out_mutex);
    std::cout << vx::dump_compact(line) << std::endl;
}

// Turns each bridge event into a line with type "event", the event name and its payload.
class PrintedEvents final : public vx::EventSink {
public:
    void emit(std::string_view event, const vx::OrderedJson& payload) override
    {
        print({{"type", "event"}, {"name", event}, {"payload", payload}});
    }
};

// Splits on commas and drops empty pieces, so "a,,b," gives a and b, and an empty string gives
// none.
std::vector<std::string> split_domains(const std::string& text)
{
    std::vector<std::string> domains;
    std::stringstream in(text);
    std::string domain;
    while (std::getline(in, domain, ','))
        if (!domain.empty())
            domains.push_back(domain);
    return domains;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage. Setup failures below return 1.
    if (argc != 2) {
        std::cerr << "usage: bridge_e2e_host <data-folder>\n";
        return 2;
    }
    auto folder = vx::write_extension_folders(argv[1]);
    if (!folder) {
        std::cerr << "extension folders: " << folder.error() << "\n";
        return 1;
    }
    // Static so they outlive the server, which receives raw pointers to them through BridgeLink.
    static PrintedEvents events;
    static vx::SystemClock clock;
    auto bridge = std::make_shared<vx::BridgeState>("00112233445566778899aabbccddeeff");
    std::unique_ptr<vx::BridgeServer> server = vx::start_bridge(vx::BridgeLink{bridge, &events, &clock});
    if (!server) {
        std::cerr << "no free bridge port\n";
        return 1;
    }
    // The ready line reports the bound port and both extension folders. The Firefox path is built
    // from the data folder argument.
    print({{"type", "ready"},
           {"port", bridge->port.load()},
           {"extension", folder->string()},
           {"firefoxExtension", (std::filesystem::path(argv[1]) / "extension-firefox").string()}});

    std::string line;
    while (std::getline(std::cin, line)) {
        std::stringstream in(line);
        std::string command;
        in >> command;
        // If a field fails to parse, focus and ends keep 0 and the domain list stays empty. The
        // focus state is set under its lock before the domains are published.
        if (command == "focus") {
            int focus = 0;
            std::uint64_t ends = 0;
            std::string domains;
            in >> focus >> ends >> domains;
            bridge->state.with([&](vx::BridgeFocus& state) {
                state.focus = focus != 0;
                state.endsAtMs = ends;
            });
            vx::set_bridge_domains(*bridge, split_domains(domains));
            print({{"type", "ok"}});
        } else if (command == "clients") {
            vx::OrderedJson live = vx::OrderedJson::array();
            // Lists the connections that are live at the clock's current time.
            for (const auto& client : vx::live_bridge_connections(*bridge, clock.now_ms()))
                live.push_back({{"browser", client.browser}, {"lastSeenMs", client.lastSeenMs}});
            print({{"type", "clients"}, {"live", live}});
        } else if (command == "quit") {
            // Unknown commands print nothing. End of input also leaves the loop.
            break;
        }
    }
    // Stops the server before exiting, on quit or at the end of input.
    server->stop();
    return 0;
}
