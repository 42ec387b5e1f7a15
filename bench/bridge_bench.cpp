// Broadcast latency of the extension bridge: 100 WebSocket clients connected
// over loopback, time from broadcast_bridge_state until every client has the
// state message. Reported as the p50 and p99 over the iterations.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility> // before Asio

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "core/bridge_state.h"
#include "enforce/bridge_listener.h"
#include "platform/event_sink.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 100;
// The same token goes to the bridge state and into each client's handshake query, so every client
// is accepted.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// Drops every event the server emits, so the sink adds nothing to the timed broadcast.
class NoEvents final : public vx::EventSink {
public:
    void emit(std::string_view, const vx::OrderedJson&) override { }
};

// All clients on one context and thread; each counts what it receives.
struct Clients {
    // Every read handler runs on this one context, which the runner thread drives. So each buffer
    // is touched by one thread only, while received and last are also read from the benchmark
    // thread and need the mutex.
    asio::io_context io;
    std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> sockets;
    std::vector<beast::flat_buffer> buffers{kClients};
    std::mutex mutex;
    std::condition_variable arrived;
    int received = 0;
    Clock::time_point last;

    // Re-arms itself after each message and stops on the first error, which is what happens once
    // its socket is closed at teardown.
    void read(int i)
    {
        sockets[i]->async_read(buffers[i], [this, i](boost::system::error_code ec, std::size_t) {
            if (ec)
                return;
            // The message is discarded unread: only its arrival is counted.
            buffers[i].consume(buffers[i].size());
            {
                std::lock_guard lock(mutex);
                ++received;
                // When wait_for(count) returns, this holds the arrival time of the count-th
                // message, that is, the slowest client of that broadcast.
                last = Clock::now();
            }
            arrived.notify_one();
            read(i);
        });
    }

    // Returns false if count messages have not arrived within 10 seconds.
    bool wait_for(int count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return received >= count; });
    }
};

void BM_BridgeBroadcast100Clients(benchmark::State& state)
{
    NoEvents events;
    auto bridge = std::make_shared<vx::BridgeState>(kToken);
    vx::set_bridge_domains(*bridge, {"example.com", "video.example", "social.example"});
    auto listener = vx::bind_bridge_listener(0);
    if (!listener) {
        state.SkipWithError("no loopback port");
        return;
    }
    vx::BridgeLimits limits;
    // Eight connections of headroom above the 100 clients.
    limits.max_connections = kClients + 8;
    auto server = vx::BridgeServer::start(std::move(*listener), {bridge, &events, nullptr}, limits);

    Clients clients;
    for (int i = 0; i < kClients; ++i) {
        auto ws = std::make_unique<websocket::stream<tcp::socket>>(clients.io);
        // Connect and handshake are synchronous on this thread, before the context runs, so all
        // clients are registered before any read is started.
        ws->next_layer().connect(tcp::endpoint(asio::ip::address_v4::loopback(), server->port()));
        ws->set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(beast::http::field::origin, "chrome-extension://bench"); }));
        ws->handshake("127.0.0.1", "/ws?token=" + kToken);
        clients.sockets.push_back(std::move(ws));
    }
    for (int i = 0; i < kClients; ++i)
        clients.read(i);
    // Keeps run() from returning until teardown resets the guard.
    auto work = asio::make_work_guard(clients.io);
    std::thread runner([&] { clients.io.run(); });
    // A running total of all messages received. It starts at one per client and grows by 100 per
    // broadcast, so after 3 iterations it is 400.
    int expected = kClients; // the first state message of each
    if (!clients.wait_for(expected)) {
        state.SkipWithError("clients did not register");
    }

    std::vector<double> latencies;
    for (auto _ : state) {
        expected += kClients;
        // The start is taken before the broadcast call, so each sample includes the time spent
        // sending.
        Clock::time_point start = Clock::now();
        vx::broadcast_bridge_state(*bridge);
        if (!clients.wait_for(expected)) {
            state.SkipWithError("a broadcast did not arrive");
            break;
        }
        std::lock_guard lock(clients.mutex);
        latencies.push_back(std::chrono::duration<double, std::milli>(clients.last - start).count());
    }
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        // Takes the index floor(q × n), clamped to n − 1. With 500 samples, p50 reads index 250
        // and p99 reads index 495.
        auto at
            = [&](double q) { return latencies[std::min(latencies.size() - 1, std::size_t(q * latencies.size()))]; };
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = latencies.back();
    }

    for (auto& ws : clients.sockets) {
        boost::system::error_code ignored;
        // The closes are posted to the context's thread, so each socket is only touched there.
        // Each pending read then fails and is not re-armed.
        asio::post(clients.io, [&ws] {
            boost::system::error_code e;
            ws->next_layer().close(e);
        });
    }
    work.reset();
    // The thread can only return after the guard is reset and the failed reads have run.
    runner.join();
    server->stop();
    // Let the sessions see their clients go before the record goes.
    for (int i = 0; i < 500 && server->open_connections() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
// A fixed 500 iterations gives the percentiles 500 samples each.
BENCHMARK(BM_BridgeBroadcast100Clients)->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace
