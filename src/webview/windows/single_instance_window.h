#pragma once
// The window through which a second start reaches the running instance on
// Windows: a message-only window of this class, titled with the guard's name,
// takes WM_COPYDATA tagged kHandOverTag whose data is the UTF-8 JSON object
// {"args": [...], "cwd": "..."}.

#include <windows.h>

namespace vx {

inline constexpr const wchar_t* kSingleInstanceWindowClass = L"VornelixSingleInstance";
inline constexpr ULONG_PTR kHandOverTag = 0x76780001;

} // namespace vx
