/*
 * Each "{}" takes the next argument in order. Once the arguments run out, the rest of the pattern
 * is copied as it is, holes included, so fill("{} of {}", {"3"}) gives "3 of {}". Extra arguments
 * are ignored.
 */
#include "util/lang.h"

namespace vx {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(pattern.size() + 32);
    auto arg = args.begin();
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        std::size_t hole = pattern.find("{}", pos);
        if (hole == std::string_view::npos || arg == args.end()) {
            out.append(pattern.substr(pos));
            break;
        }
        out.append(pattern.substr(pos, hole - pos));
        out.append(*arg++);
        pos = hole + 2;
    }
    return out;
}

} // namespace vx
