// The listening socket's Windows options. Asio's headers bring in
// <winsock2.h> before <windows.h>, as Winsock needs.
#include "enforce/bridge_net.h"

#include <windows.h>

namespace vx {

std::error_code make_uninheritable(tcp::acceptor::native_handle_type handle)
{
    // A socket is a kernel handle: a child started with inheritance on would
    // keep the port open after this process ends.
    if (!SetHandleInformation(reinterpret_cast<HANDLE>(static_cast<SOCKET>(handle)), HANDLE_FLAG_INHERIT, 0))
        return std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return {};
}

bool allow_rebind_after_close(tcp::acceptor& acceptor)
{
    // SO_REUSEADDR on Windows lets another program bind the same port and
    // take its connections. An exclusive bind still succeeds over the
    // TIME-WAIT connections of an ended run, and keeps the port ours alone.
    using exclusive_address_use = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    boost::system::error_code ec;
    acceptor.set_option(exclusive_address_use(true), ec);
    return !ec;
}

} // namespace vx
