#pragma once
// What the core needs of the world outside it. The program fills this with
// the real platform services; tests fill it with doubles.

namespace vx {

class Clock;
class Notifier;
class EventSink;
class ProcessControl;

struct Services {
    const Clock* clock = nullptr;
    Notifier* notifier = nullptr;
    EventSink* events = nullptr;
    // Guardian starts and process checks; none in tests of the core alone.
    ProcessControl* processes = nullptr;
};

} // namespace vx
