#include "platform/file_io.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include "platform/path_text.h"

namespace vx {

fs::path json_tmp_path(const fs::path& target)
{
    // On the path's own characters: a narrow name would be read in another
    // encoding on Windows.
    fs::path tmp = target;
    if (target.filename().has_extension())
        tmp.replace_extension(".json.tmp");
    else
        tmp += ".json.tmp";
    return tmp;
}

std::string_view read_failure_text(ReadFailure failure)
{
    switch (failure) {
    case ReadFailure::missing:
        return "missing";
    case ReadFailure::not_regular:
        return "not a regular file";
    case ReadFailure::too_large:
        return "too large";
    case ReadFailure::unreadable:
        return "cannot be read";
    }
    return "cannot be read";
}

std::optional<std::string> read_whole_file(const fs::path& path, std::size_t max_bytes)
{
    auto text = read_regular_file_capped(path, max_bytes);
    if (!text)
        return std::nullopt;
    return std::move(*text);
}

bool same_file_content(const fs::path& a, const fs::path& b)
{
    std::error_code ec_a, ec_b;
    auto size_a = fs::file_size(a, ec_a);
    auto size_b = fs::file_size(b, ec_b);
    if (ec_a || ec_b || size_a != size_b)
        return false;
    // The streams open a path by its native characters (UTF-16 on Windows).
    std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
    if (!in_a || !in_b)
        return false;
    std::array<char, 65536> buf_a, buf_b;
    while (in_a && in_b) {
        in_a.read(buf_a.data(), buf_a.size());
        in_b.read(buf_b.data(), buf_b.size());
        auto n = in_a.gcount();
        if (n != in_b.gcount() || !std::equal(buf_a.begin(), buf_a.begin() + n, buf_b.begin()))
            return false;
    }
    return in_a.eof() && in_b.eof();
}

bool keep_aside_as_broken(const fs::path& path)
{
    fs::path aside = path;
    aside += ".broken";
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        // Windows refuses to rename over an existing file, and no system
        // renames over a folder that holds something: an older ".broken"
        // goes first (a folder only when it is empty).
        fs::remove(aside, ec);
        fs::rename(path, aside, ec);
    }
    return !ec;
}

void keep_aside_and_report(const fs::path& path, std::string_view why)
{
    std::string name = path_text(path.filename());
    if (keep_aside_as_broken(path))
        std::fprintf(stderr, "%s kullanılamadı (%.*s); %s.broken olarak kenara alındı, varsayılanlarla başlanıyor\n",
                     name.c_str(), int(why.size()), why.data(), name.c_str());
    else
        std::fprintf(stderr, "%s kullanılamadı (%.*s) ve kenara alınamadı; varsayılanlarla başlanıyor\n", name.c_str(),
                     int(why.size()), why.data());
}

} // namespace vx
