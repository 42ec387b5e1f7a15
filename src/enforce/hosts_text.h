#pragma once
// The program's block in the hosts file, as text: the request the elevated
// writer reads, which domains it accepts, and the rewrite of the file's
// text. No file access here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr std::string_view kHostsBlockStart = "# >>> Vornelix >>>";
inline constexpr std::string_view kHostsBlockEnd = "# <<< Vornelix <<<";
// The earlier product's block: recognised and removed, never written.
inline constexpr std::string_view kOldHostsBlockStart = "# >>> Quintarello >>>";
inline constexpr std::string_view kOldHostsBlockEnd = "# <<< Quintarello <<<";

// The hosts request file: {"domains":[...]}.
struct Req {
    std::vector<std::string> domains;
    friend bool operator==(const Req&, const Req&) = default;
};

// Reads a request: an object with "domains" (required, once; other keys
// skipped) or an array holding just the list; every item a string. None on
// any other text.
std::optional<Req> parse_hosts_request(std::string_view text);
// The compact request text for `domains`.
std::string hosts_request_text(const std::vector<std::string>& domains);

// 3 to 253 bytes of a-z, 0-9, "-" and ".", with a dot; no label empty or
// beginning or ending with "-".
bool is_valid_domain(std::string_view domain);
// The domains that are valid once their ASCII letters are lower-cased, so
// lower-cased, in their order, duplicates kept.
std::vector<std::string> valid_domains(const std::vector<std::string>& domains);

// The block for `domains` (all assumed valid; none gives no text).
std::string hosts_block_text(const std::vector<std::string>& domains);

// The file's text with every block of ours (and of the earlier product)
// and every stray end marker removed, and the block for the valid ones of
// `domains` appended. The rest stays byte for byte. A start marker that no
// end marker closes is dropped alone: the lines after it are the user's.
std::string rewrite_hosts_text(std::string_view text, const std::vector<std::string>& domains);

// The base domains in the blocks of `text`, sorted by bytes, each once.
std::vector<std::string> scan_hosts_text(std::string_view text);

} // namespace vx
