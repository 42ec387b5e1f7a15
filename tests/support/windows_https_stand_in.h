#pragma once
// Windows tests only: the loopback HTTPS server that
// platform/windows/https_stand_in.sh runs for the test's run, as the test
// program sees it (wine maps the build machine's "/" to Z:). It answers a
// path with the whole HTTP answer kept in the file of that name in its
// folder.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace vx::test {

struct HttpsStandIn {
    std::string folder;   // Z:\...
    std::string base_url; // https://127.0.0.1:<port>
    std::string ca_file;  // the certificate to trust
    // A server of the same certificate that answers its head after 1.5 s,
    // then 32 KiB of a longer body, then nothing, one request at a time.
    std::string stalling_url;

    // None without a running stand-in (VX_HTTPS_STAND_IN unset or no port).
    static std::optional<HttpsStandIn> find()
    {
        const char* dir = std::getenv("VX_HTTPS_STAND_IN");
        if (!dir)
            return std::nullopt;
        HttpsStandIn stand_in;
        stand_in.folder = std::string("Z:") + dir;
        for (char& c : stand_in.folder) {
            if (c == '/')
                c = '\\';
        }
        std::string port;
        std::ifstream(stand_in.folder + "\\port") >> port;
        if (port.empty())
            return std::nullopt;
        stand_in.base_url = "https://127.0.0.1:" + port;
        stand_in.ca_file = stand_in.folder + "\\ca.pem";
        std::string stalling_port;
        std::ifstream(stand_in.folder + "\\stalling_port") >> stalling_port;
        stand_in.stalling_url = "https://127.0.0.1:" + stalling_port;
        return stand_in;
    }

    // Answers "/<name>" with status 200 and `body`.
    void serve(const std::string& name, std::string_view body) const
    {
        std::ofstream out(folder + "\\" + name, std::ios::binary | std::ios::trunc);
        out << "HTTP/1.1 200 OK\r\nContent-Length: " << body.size() << "\r\nConnection: close\r\n\r\n" << body;
    }
};

} // namespace vx::test
