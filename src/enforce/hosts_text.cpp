#include "enforce/hosts_text.h"

#include <algorithm>

#include "core/hosts_domain.h"
#include "util/json.h"
#include "util/unicode.h"

namespace vx {

namespace {

// Space, tab, line feed, form feed and carriage return.
bool is_line_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view trim_line(std::string_view line)
{
    while (!line.empty() && is_line_space(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && is_line_space(line.back()))
        line.remove_suffix(1);
    return line;
}

enum class LineKind { start, end, inside, outside };

// Splits after each line feed (every line keeps its line end) and tells
// for each line whether it is a marker, inside a closed block or outside.
// The lines of a block that is never closed count as outside; its start
// marker still counts as a marker.
template <class Visit>
void walk_lines(std::string_view text, Visit&& visit)
{
    struct Line {
        std::string_view text;
        LineKind kind;
    };
    std::vector<Line> pending; // lines of a block not yet closed
    bool in_block = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto lf = text.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        std::string_view trimmed = trim_line(line);
        if (trimmed == kHostsBlockStart || trimmed == kOldHostsBlockStart) {
            in_block = true;
            pending.push_back({line, LineKind::start});
        } else if (trimmed == kHostsBlockEnd || trimmed == kOldHostsBlockEnd) {
            for (const auto& p : pending)
                visit(p.text, p.kind == LineKind::start ? LineKind::start : LineKind::inside);
            pending.clear();
            in_block = false;
            visit(line, LineKind::end);
        } else if (in_block) {
            pending.push_back({line, LineKind::inside});
        } else {
            visit(line, LineKind::outside);
        }
    }
    for (const auto& p : pending)
        visit(p.text, p.kind == LineKind::start ? LineKind::start : LineKind::outside);
}

} // namespace

std::optional<Req> parse_hosts_request(std::string_view text)
{
    // A byte-order mark is not JSON white space.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    // Only "domains" may not repeat; other keys are skipped whatever they hold.
    int domains_keys = 0;
    auto count_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 1 && event == Json::parse_event_t::key && parsed == "domains")
            ++domains_keys;
        return true;
    };
    Json root;
    try {
        root = Json::parse(text.begin(), text.end(), count_keys, true, false);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    const Json* list = nullptr;
    if (root.is_object()) {
        if (domains_keys != 1)
            return std::nullopt;
        list = &root["domains"];
    } else if (root.is_array()) {
        if (root.size() != 1)
            return std::nullopt;
        list = &root[0];
    } else {
        return std::nullopt;
    }
    Req req;
    if (!list->is_array() || !read_string_list(list, req.domains))
        return std::nullopt;
    return req;
}

std::string hosts_request_text(const std::vector<std::string>& domains)
{
    OrderedJson j = OrderedJson::object();
    j["domains"] = domains;
    return dump_compact(j);
}

bool is_valid_domain(std::string_view d)
{
    return is_valid_hosts_domain(d);
}

std::vector<std::string> valid_domains(const std::vector<std::string>& domains)
{
    std::vector<std::string> valid;
    for (const auto& d : domains)
        if (auto form = hosts_domain_form(d))
            valid.push_back(std::move(*form));
    return valid;
}

std::string hosts_block_text(const std::vector<std::string>& domains)
{
    if (domains.empty())
        return {};
    std::string block;
    block.reserve(40 + domains.size() * 6 * 32);
    block.append(kHostsBlockStart).append("\r\n");
    for (const auto& d : domains) {
        for (std::string_view prefix : {"", "www.", "m."}) {
            block.append("127.0.0.1 ").append(prefix).append(d).append("\r\n");
            block.append("::1 ").append(prefix).append(d).append("\r\n");
        }
    }
    block.append(kHostsBlockEnd).append("\r\n");
    return block;
}

std::string rewrite_hosts_text(std::string_view text, const std::vector<std::string>& domains)
{
    std::string kept;
    kept.reserve(text.size());
    bool last_is_end_marker = false;
    walk_lines(text, [&](std::string_view line, LineKind kind) {
        if (kind == LineKind::outside)
            kept.append(line);
        last_is_end_marker = kind == LineKind::end;
    });
    // A block that ends the file without a line break was written into a
    // file that had none: the line break before it is the block's too, so
    // that taking the block out gives back the file's exact bytes.
    std::string separator = "\r\n";
    if (last_is_end_marker && !text.ends_with('\n') && kept.ends_with('\n')) {
        separator = kept.ends_with("\r\n") ? "\r\n" : "\n";
        kept.resize(kept.size() - separator.size());
    }
    auto valid = valid_domains(domains);
    if (valid.empty())
        return kept;
    std::string block = hosts_block_text(valid);
    if (!kept.empty() && kept.back() != '\n') {
        // The file keeps its own ending: no line break after the block.
        kept.append(separator);
        block.resize(block.size() - 2);
    }
    kept.append(block);
    return kept;
}

std::vector<std::string> scan_hosts_text(std::string_view text)
{
    std::vector<std::string> found;
    walk_lines(text, [&](std::string_view line, LineKind kind) {
        if (kind != LineKind::inside)
            return;
        std::string clean = sanitize_utf8(trim_line(line));
        constexpr std::string_view v4 = "127.0.0.1 ";
        if (clean.size() < v4.size() || !std::string_view(clean).starts_with(v4))
            return;
        std::string candidate(trim_white_space(std::string_view(clean).substr(v4.size())));
        if (candidate.starts_with("www.") || candidate.starts_with("m."))
            return;
        if (std::find(found.begin(), found.end(), candidate) != found.end())
            return;
        found.push_back(std::move(candidate));
    });
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace vx
