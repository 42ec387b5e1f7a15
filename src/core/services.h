#pragma once
// What the core needs of the world outside it. The program fills this with
// the real platform services and the bodies that live in layers above the
// core; tests fill it with doubles.

#include <functional>

namespace vx {

class Clock;
class Notifier;
class EventSink;
class ProcessControl;
struct Core;

struct Services {
    const Clock* clock = nullptr;
    Notifier* notifier = nullptr;
    EventSink* events = nullptr;
    // Guardian starts and process checks; none in tests of the core alone.
    ProcessControl* processes = nullptr;
    // Starts one background sync of the account's progress (account layer);
    // empty when the program has no account layer.
    std::function<void(Core&)> spawn_sync;
};

} // namespace vx
