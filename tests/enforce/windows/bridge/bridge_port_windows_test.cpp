// The bridge's port on Windows: no other program may bind it while the
// bridge listens, not even one that asks for address reuse, and no child
// process keeps it once the bridge has closed it.

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "enforce/bridge_listener.h"

namespace vx {
namespace {

// Binds a fresh socket to the loopback port with the given reuse flag;
// the Winsock error, or 0 when the bind succeeded.
int bind_other_socket(std::uint16_t port, BOOL reuse_address)
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return -1;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse_address), sizeof reuse_address);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int result = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : WSAGetLastError();
    closesocket(s);
    WSACleanup();
    return result;
}

TEST(BridgePortWindows, NoOtherSocketBindsTheListeningPort)
{
    auto listener = bind_bridge_listener(0);
    ASSERT_TRUE(listener) << listener.error().message();
    for (BOOL reuse : {FALSE, TRUE})
        EXPECT_NE(bind_other_socket(listener->port(), reuse), 0) << "SO_REUSEADDR " << reuse;
}

// A program started with handle inheritance on, as other code of the
// process may start one, does not keep the port after the bridge closes it.
TEST(BridgePortWindows, ChildStartedWithInheritanceDoesNotHoldThePort)
{
    auto bound = bind_bridge_listener(0);
    ASSERT_TRUE(bound);
    const std::uint16_t port = bound->port();
    std::optional<BridgeListener> listener = std::move(*bound);
    std::wstring command = L"\"" + std::filesystem::absolute(VX_STANDIN).make_preferred().wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &child));
    listener.reset();
    auto again = bind_bridge_listener(port);
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, 5'000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_TRUE(again) << again.error().message();
}

} // namespace
} // namespace vx
