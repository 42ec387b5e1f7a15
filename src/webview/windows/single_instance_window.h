#pragma once
// The window through which a second start reaches the running instance on
// Windows: a message-only window of this class, titled with the guard's name,
// takes WM_COPYDATA tagged kHandOverTag whose data is the UTF-8 JSON object
// {"args": [...], "cwd": "..."} of at most kMaxHandOverBytes.
//
// The installer (cmake/windows/installer.nsi) asks the same window to quit
// with the message registered under kQuitRequestName (no parameters); the
// window answers kQuitAnswerQuitting or kQuitAnswerRefused, or
// kQuitAnswerNotReady while the program is still starting (the installer
// then asks again). A window that does not know the message (an older
// version) answers 0. The installer relies on these names and numbers.

#include <windows.h>

#include <cstddef>

namespace vx {

inline constexpr const wchar_t* kSingleInstanceWindowClass = L"VornelixSingleInstance";
inline constexpr ULONG_PTR kHandOverTag = 0x76780001;
inline constexpr std::size_t kMaxHandOverBytes = 1 << 20;
inline constexpr const wchar_t* kQuitRequestName = L"com.sarn.quintarello.quit-request";
inline constexpr LRESULT kQuitAnswerQuitting = 1;
inline constexpr LRESULT kQuitAnswerRefused = 2;
inline constexpr LRESULT kQuitAnswerNotReady = 3;

} // namespace vx
