#pragma once
// A Core on a temporary folder, an account context over a fake credential
// store, and the HTTPS stand-in of the service it talks to.

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "account/context.h"
#include "account/fake_store.h"
#include "account/stand_in.h"
#include "support/fakes.h"

namespace vx::test {

inline const std::string kTokenPath = "/auth/v1/token";
inline const std::string kProfilesPath = "/rest/v1/profiles";
inline const std::string kProgressPath = "/rest/v1/progress";

struct AccountFixture {
    StandIn service;
    FakeStore store;
    std::optional<AccountConfig> configured = service.config();
    AccountContext account{[this] { return configured; }, store};
    CoreFixture fixture;
    Core& core = *fixture.core;

    void sign_in_stored(const std::string& refresh = "r1", std::optional<std::string> name = "Ada")
    {
        save_stored_account(store, Stored{"ada@example.com", refresh, std::move(name)});
    }
    std::optional<Stored> stored() { return load_stored_account(store); }

    // A service that hands out tokens and keeps no progress yet.
    void script_happy_service()
    {
        service.script(kTokenPath, ScriptedAnswer{200, token_body("r2", "access-1", "ada@example.com", "user-1")});
        service.script(kProfilesPath, ScriptedAnswer{200, R"([{"display_name":"Ada L"}])"});
        script_progress(ScriptedAnswer{200, "[]"});
    }

    // The progress table: GET answers `read`, POST (the upload) `upload`.
    void script_progress(ScriptedAnswer read, ScriptedAnswer upload = ScriptedAnswer{201, ""})
    {
        service.handler(kProgressPath, [read, upload](const RecordedRequest& request) {
            return request.method == "GET" ? read : upload;
        });
    }
    std::vector<RecordedRequest> uploads()
    {
        std::vector<RecordedRequest> posts;
        for (auto& request : service.requests_to(kProgressPath))
            if (request.method == "POST")
                posts.push_back(std::move(request));
        return posts;
    }

    void wait_for_background_sync()
    {
        for (int i = 0; i < 2000 && account.sync_busy.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

} // namespace vx::test
