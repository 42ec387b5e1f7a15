#pragma once
// The window plugin's one granted action: "plugin:window|start_dragging",
// which the companion's page asks for when the pet is pressed.

#include "webview/native_window.h"

namespace vx {

// Moves `window` with the pointer from the press that is still held on
// it, so that the spot pressed stays under the pointer. A press already let
// go (a quick click whose call came late) moves nothing. Main thread.
void start_window_drag(NativeWindow window);

} // namespace vx
