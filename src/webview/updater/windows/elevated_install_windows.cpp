/*
 * On this platform every request is refused as bad, whatever its arguments.
 */
#include "webview/updater/elevated_install.h"

namespace vx::updater {

int run_install_package(const std::vector<std::string>&, const ElevatedInstallSetup&)
{
    return kInstallPackageBadRequest;
}

} // namespace vx::updater
