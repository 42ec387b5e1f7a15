#include <fcntl.h>

#include "enforce/bridge_net.h"

namespace vx {

bool make_uninheritable(tcp::acceptor::native_handle_type handle)
{
    int flags = ::fcntl(handle, F_GETFD);
    return flags != -1 && ::fcntl(handle, F_SETFD, flags | FD_CLOEXEC) != -1;
}

} // namespace vx
