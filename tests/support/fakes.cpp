/*
 * Defines the test doubles. The clock turns epoch milliseconds into civil time at a fixed offset.
 * The notifier and event recorders guard their lists with a mutex and hand out copies, so platform
 * code may report from other threads while a test reads. The file also provides a self-removing
 * temporary folder, file helpers, and a fixture that wires these doubles into a Core.
 */
#include "support/fakes.h"

#include <fstream>
#include <random>

#include "util/uuid.h"

namespace vx::test {

LocalTime FakeClock::local_time(std::uint64_t epoch_ms) const
{
    // The offset is applied before splitting into days, so the date can change: offset -60 at
    // 00:30 UTC gives seconds -1800, which reads as 23:30 on the previous day.
    std::int64_t seconds = static_cast<std::int64_t>(epoch_ms / 1000) + std::int64_t(offset_minutes_) * 60;
    // Floor division, so times before the epoch fall on the previous day: seconds -1 gives days -1
    // and in_day 86399.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t in_day = seconds - days * 86400;
    CivilDate date = civil_from_days(days);
    // For the weekday, days 0 gives 3 and days -1 gives 2; the added 7 lifts C++'s negative
    // remainder back into range.
    return LocalTime{
        .year = date.year,
        .month = date.month,
        .day = date.day,
        .hour = static_cast<int>(in_day / 3600),
        .minute = static_cast<int>(in_day / 60 % 60),
        .second = static_cast<int>(in_day % 60),
        .weekday = static_cast<int>(((days % 7) + 7 + 3) % 7),
    };
}

std::uint64_t utc_ms(int year, int month, int day, int hour, int minute, int second)
{
    std::int64_t days = days_from_civil({year, month, day});
    // No offset is applied here, since the parts are taken as UTC; out-of-range parts simply carry
    // into the total.
    return static_cast<std::uint64_t>(((days * 24 + hour) * 60 + minute) * 60 + second) * 1000;
}

void RecordingNotifier::show(const std::string& title, const std::string& body)
{
    std::lock_guard lock(mutex_);
    shown_.emplace_back(title, body);
}

std::vector<std::pair<std::string, std::string>> RecordingNotifier::shown()
{
    std::lock_guard lock(mutex_);
    return shown_;
}

void RecordingEvents::emit(std::string_view event, const OrderedJson& payload)
{
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), dump_compact(payload)});
}

std::vector<EmittedEvent> RecordingEvents::events()
{
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingEvents::names()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& e : events_)
        names.push_back(e.name);
    return names;
}

void RecordingEvents::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

TempDir::TempDir()
{
    path_ = std::filesystem::temp_directory_path() / ("vx-test-" + uuid_v4_hex().value());
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void write_text(const std::filesystem::path& path, std::string_view text)
{
    // Missing parent folders are created first, and trunc replaces any old content.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CoreFixture::CoreFixture(Settings settings)
{
    core = std::make_unique<Core>(CoreInit{
        .data_dir = dir.path(),
        .services = services(),
        .watch = watch,
        .bridge = bridge,
        .settings = std::move(settings),
        .stats = {},
        .pet = {},
        .hosts_applied = {},
    });
}

Services CoreFixture::services()
{
    // No process double is wired in, so processes is null.
    return Services{.clock = &clock, .notifier = &notifier, .events = &events, .processes = nullptr};
}

} // namespace vx::test
