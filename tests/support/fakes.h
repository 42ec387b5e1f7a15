#pragma once
// Test doubles of the platform services, and a Core on a temporary folder.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "platform/event_sink.h"
#include "platform/notifier.h"
#include "util/clock.h"

namespace vx::test {

// Time that moves only when a test moves it. Local time is UTC shifted by a
// fixed offset, so calendar rules can be tested without the machine's zone.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint64_t now = 1'700'000'000'000, int utc_offset_minutes = 0)
        : now_(now)
        , offset_minutes_(utc_offset_minutes)
    {
    }
    std::uint64_t now_ms() const override { return now_; }
    LocalTime local_time(std::uint64_t epoch_ms) const override;
    void set(std::uint64_t now) { now_ = now; }
    void advance(std::uint64_t ms) { now_ += ms; }

private:
    std::uint64_t now_;
    int offset_minutes_;
};

// Epoch ms of a UTC calendar time, for building fixtures.
std::uint64_t utc_ms(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

class RecordingNotifier final : public Notifier {
public:
    void show(const std::string& title, const std::string& body) override;
    std::vector<std::pair<std::string, std::string>> shown();

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> shown_;
};

struct EmittedEvent {
    std::string name;
    std::string payload; // compact JSON
};

class RecordingEvents final : public EventSink {
public:
    void emit(std::string_view event, const OrderedJson& payload) override;
    std::vector<EmittedEvent> events();
    std::vector<std::string> names();
    void clear();

private:
    std::mutex mutex_;
    std::vector<EmittedEvent> events_;
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_text(const std::filesystem::path& path, std::string_view text);
std::string read_text(const std::filesystem::path& path);

// A Core over a temporary data folder with recording doubles.
struct CoreFixture {
    explicit CoreFixture(Settings settings = Settings::defaults());

    TempDir dir;
    FakeClock clock;
    RecordingNotifier notifier;
    RecordingEvents events;
    std::shared_ptr<Guarded<WatchState>> watch = std::make_shared<Guarded<WatchState>>();
    std::shared_ptr<BridgeState> bridge = std::make_shared<BridgeState>("0123456789abcdef0123456789abcdef");
    std::unique_ptr<Core> core;

    Services services();
};

} // namespace vx::test
