#pragma once
// The program's own address scheme: every page comes from the embedded
// asset table, and only these pages may call the native side.

#include <string>
#include <string_view>

namespace vx {

struct AssetTable;

// "<scheme>://"
std::string scheme_prefix();
// Addresses that leave the program for the desktop's default handler.
bool opens_outside(std::string_view uri);

// The web context keeps a scheme's handler for the process's life and
// refuses a second one, so the handler is registered once and serves the
// table of the application that exists now. Main thread only.
void register_page_scheme();
void serve_page_assets(const void* owner, const AssetTable* table);
// Stops serving when `owner` is still the one being served.
void stop_serving_page_assets(const void* owner);

} // namespace vx
