/*
 * Builds the page's view of the browser list. Each installed browser's command is left out, so the
 * page sees only its name and path.
 */
#include "core/browser_list.h"

namespace vx {

OrderedJson to_json(const BrowserList& list)
{
    OrderedJson installed = OrderedJson::array();
    for (const InstalledBrowser& b : list.installed) {
        OrderedJson j = OrderedJson::object();
        j["name"] = b.name;
        j["path"] = b.path;
        installed.push_back(std::move(j));
    }
    OrderedJson j = OrderedJson::object();
    j["defaultProgId"] = list.defaultProgId;
    j["defaultName"] = list.defaultName;
    j["installed"] = std::move(installed);
    return j;
}

} // namespace vx
