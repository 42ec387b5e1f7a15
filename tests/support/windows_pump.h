#pragma once
// Windows tests only: handles the calling thread's window messages until a
// condition holds, as a program's message loop would.

#include <windows.h>

#include <chrono>
#include <functional>

namespace vx::test {

// True once `done` holds; false when `limit` passes first.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Handles messages for `span`, whatever comes.
inline void pump_for(std::chrono::milliseconds span)
{
    pump_until([] { return false; }, span);
}

} // namespace vx::test
