#include <fcntl.h>

#include <cerrno>

#include "enforce/bridge_net.h"

namespace vx {

std::error_code make_uninheritable(tcp::acceptor::native_handle_type handle)
{
    int flags = ::fcntl(handle, F_GETFD);
    if (flags == -1 || ::fcntl(handle, F_SETFD, flags | FD_CLOEXEC) == -1)
        return std::error_code(errno, std::system_category());
    return {};
}

bool allow_rebind_after_close(tcp::acceptor& acceptor)
{
    // SO_REUSEADDR on Linux never lets two sockets listen on one port;
    // SO_REUSEPORT would, so it is never set.
    boost::system::error_code ec;
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    return !ec;
}

} // namespace vx
