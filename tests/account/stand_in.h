#pragma once
// A local HTTPS stand-in of the account service: listens on 127.0.0.1 with
// a self-signed certificate made for the test run, records every request
// and answers with scripted status, body and delay.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "account/client.h"

namespace vx::test {

struct RecordedRequest {
    std::string method;
    std::string path;                                         // without the query
    std::string query;                                        // after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers; // in arrival order, names lower-cased
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
    std::string target() const { return query.empty() ? path : path + "?" + query; }
};

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    std::vector<std::pair<std::string, std::string>> headers;
    bool without_length = false; // no Content-Length: the body ends with the connection
};

class StandIn {
public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // A configuration that reaches this stand-in and trusts its certificate.
    AccountConfig config() const;
    std::string base_url() const;
    const std::filesystem::path& ca_file() const { return cert_; }

    // Answers for requests whose path is `path`, one per request in order;
    // the last one repeats. Unscripted paths answer 404.
    void script(const std::string& path, std::vector<ScriptedAnswer> answers);
    void script(const std::string& path, ScriptedAnswer answer) { script(path, std::vector{std::move(answer)}); }
    // Decides the answer from the request itself (replaces the script).
    void handler(const std::string& path, std::function<ScriptedAnswer(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> requests();
    std::vector<RecordedRequest> requests_to(const std::string& path);
    void clear();

private:
    void serve();
    void handle(int fd);
    ScriptedAnswer answer_for(const RecordedRequest& request);

    std::filesystem::path dir_;
    std::filesystem::path cert_;
    std::filesystem::path key_;
    void* ssl_ctx_ = nullptr;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
    std::map<std::string, std::function<ScriptedAnswer(const RecordedRequest&)>> handlers_;
};

// Token answers of the service.
std::string token_body(const std::string& refresh, const std::string& access = "access-1",
                       const std::string& email = "ada@example.com", const std::string& user_id = "user-1");

} // namespace vx::test
