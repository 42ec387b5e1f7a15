/*
 * Runs a loopback HTTPS server that answers the tests' requests from per-path scripts or handlers.
 * The constructor loads one certificate shared by the whole program, binds a kernel-chosen port
 * and starts an acceptor thread. Each connection gets its own worker thread, which reads one
 * request, records it, picks an answer, optionally sleeps, writes the answer and closes the
 * connection. config points clients at base_url with the certificate as their CA file. The
 * destructor stops accepting and joins every worker.
 */
#include "account/stand_in.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "util/unicode.h"

namespace vx::test {

namespace {

namespace fs = std::filesystem;

// One certificate for the whole test program, made with the openssl tool.
struct Certificate {
    fs::path dir;
    fs::path cert;
    fs::path key;

    Certificate()
    {
        char pattern[] = "/tmp/vx-stand-in-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                              " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '"
            + key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl req failed");
    }
    ~Certificate()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The function-local static is made on first use, shared by every StandIn, and its directory is
// removed at program exit.
const Certificate& certificate()
{
    static Certificate made;
    return made;
}

// Gives only the reason phrase of the status line; codes not listed get the generic phrase
// "Status".
std::string reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Reads until the blank line that ends the head, then reads the body by Content-Length. Returns
// false if the connection ends or fails first. With no Content-Length the body is empty.
bool read_request(SSL* ssl, RecordedRequest& out)
{
    std::string data;
    char buffer[16384];
    std::size_t head_end = std::string::npos;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    std::string head = data.substr(0, head_end);
    std::string body = data.substr(head_end + 4);

    std::size_t line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    std::size_t sp1 = request_line.find(' ');
    // The target lies between the first and the last space. For example, "GET /p?a=b HTTP/1.1"
    // gives method GET, path /p and query a=b.
    std::size_t sp2 = request_line.rfind(' ');
    out.method = request_line.substr(0, sp1);
    std::string target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t q = target.find('?');
    out.path = target.substr(0, q);
    out.query = q == std::string::npos ? "" : target.substr(q + 1);

    std::size_t length = 0;
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Names are lowercased here so that header() can match them in any case.
        std::string name = ascii_lower(line.substr(0, colon));
        std::string value(trim_white_space(line.substr(colon + 1)));
        if (name == "content-length")
            length = std::stoul(value);
        out.headers.emplace_back(name, value);
    }
    while (body.size() < length) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    // Bytes read beyond Content-Length are dropped.
    out.body = body.substr(0, length);
    return true;
}

} // namespace

// Returns the first header with that name, compared case-insensitively.
std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    std::string wanted = ascii_lower(name);
    for (const auto& [key, value] : headers)
        if (key == wanted)
            return value;
    return std::nullopt;
}

StandIn::StandIn()
{
    // With SIGPIPE ignored, writing to a client that already closed fails with an error instead of
    // ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    cert_ = certificate().cert;
    key_ = certificate().key;

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_file(ctx, cert_.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, key_.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("stand-in: TLS set-up failed");
    ssl_ctx_ = ctx;

    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0)
        throw std::runtime_error("stand-in: cannot listen");
    socklen_t len = sizeof addr;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The acceptor starts last, once the context, the socket and the port are all set.
    acceptor_ = std::thread([this] { serve(); });
}

StandIn::~StandIn()
{
    // shutdown makes the blocked accept fail, so serve sees stopping_ and returns. Joining the
    // acceptor before taking the workers ensures none is added after the swap.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listen_fd_);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        worker.join();
    SSL_CTX_free(static_cast<SSL_CTX*>(ssl_ctx_));
}

AccountConfig StandIn::config() const
{
    AccountConfig config;
    config.url = base_url();
    config.anon_key = "anon-key-for-tests";
    config.ca_file = cert_.string();
    return config;
}

std::string StandIn::base_url() const
{
    return "https://127.0.0.1:" + std::to_string(port_);
}

// Replaces any handler for the path. The answers are served in order, and the last one repeats.
void StandIn::script(const std::string& path, std::vector<ScriptedAnswer> answers)
{
    std::lock_guard lock(mutex_);
    handlers_.erase(path);
    scripts_[path] = std::deque<ScriptedAnswer>(answers.begin(), answers.end());
}

// Replaces any script for the path, and is called for every later request to it.
void StandIn::handler(const std::string& path, std::function<ScriptedAnswer(const RecordedRequest&)> handler)
{
    std::lock_guard lock(mutex_);
    scripts_.erase(path);
    handlers_[path] = std::move(handler);
}

std::vector<RecordedRequest> StandIn::requests()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

// Filters a copy taken under the lock, so the returned requests stay fixed while the server keeps
// recording.
std::vector<RecordedRequest> StandIn::requests_to(const std::string& path)
{
    std::vector<RecordedRequest> matching;
    for (auto& request : requests())
        if (request.path == path)
            matching.push_back(std::move(request));
    return matching;
}

// Only recorded requests are forgotten; scripts and handlers stay.
void StandIn::clear()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Every request is recorded, even one answered 404 as unscripted. A script of [a, b] answers a
// first and then b for every later request. The handler runs after the lock is released, so a slow
// handler does not block other connections.
ScriptedAnswer StandIn::answer_for(const RecordedRequest& request)
{
    std::function<ScriptedAnswer(const RecordedRequest&)> handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (auto it = handlers_.find(request.path); it != handlers_.end()) {
            handler = it->second;
        } else if (auto script = scripts_.find(request.path); script != scripts_.end() && !script->second.empty()) {
            ScriptedAnswer answer = script->second.front();
            if (script->second.size() > 1)
                script->second.pop_front();
            return answer;
        } else {
            return ScriptedAnswer{404, R"({"message":"not scripted"})"};
        }
    }
    return handler(request);
}

void StandIn::serve()
{
    while (!stopping_) {
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) {
            if (stopping_)
                return;
            continue;
        }
        std::lock_guard lock(mutex_);
        // Workers accumulate until the destructor joins them.
        workers_.emplace_back([this, fd] { handle(fd); });
    }
}

void StandIn::handle(int fd)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ssl_ctx_));
    SSL_set_fd(ssl, fd);
    RecordedRequest request;
    if (SSL_accept(ssl) == 1 && read_request(ssl, request)) {
        ScriptedAnswer answer = answer_for(request);
        // The request was recorded before this sleep, so tests polling requests() can see it while
        // its answer is held back.
        if (answer.delay.count() > 0)
            std::this_thread::sleep_for(answer.delay);
        std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
        for (const auto& [name, value] : answer.headers)
            response += name + ": " + value + "\r\n";
        // Without Content-Length, the client can only find the end of the body when the connection
        // closes.
        if (!answer.without_length)
            response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        response += answer.body;
        std::size_t sent = 0;
        while (sent < response.size()) {
            // Each write is capped at 1 MiB so that the length fits SSL_write's int parameter.
            int n = SSL_write(ssl, response.data() + sent,
                              static_cast<int>(std::min<std::size_t>(response.size() - sent, 1 << 20)));
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
}

// Keys keep this order in the dumped JSON because the body is an OrderedJson.
std::string token_body(const std::string& refresh, const std::string& access, const std::string& email,
                       const std::string& user_id)
{
    OrderedJson body = {{"access_token", access},
                        {"token_type", "bearer"},
                        {"refresh_token", refresh},
                        {"user", {{"id", user_id}, {"email", email}}}};
    return dump_compact(body);
}

} // namespace vx::test
