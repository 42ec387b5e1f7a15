#pragma once
// The update feed ("latest.json"): the newest release and, for each
// platform, where its package is and the minisign signature of that file.
//
//   {"version": "0.4.0", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<.minisig text>"},
//                  "windows-x86_64": {...}}}

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "webview/updater/version.h"

namespace vx::updater {

// This build's key in the feed's platforms.
std::string_view current_platform();

struct Release {
    std::string version; // as the feed writes it
    Version parsed;
    std::string notes;     // may be empty
    std::string pub_date;  // may be empty
    std::string url;       // https
    std::string signature; // the text of the package's .minisig file
};

// The release for `platform`; an error names what is wrong with the feed.
std::expected<Release, std::string> parse_feed(std::string_view text, std::string_view platform);

// The release when it is newer than `running`; none when it is not
// (an equal version or a downgrade).
std::optional<Release> newer_release(Release release, const Version& running);

} // namespace vx::updater
