#pragma once
// The program's whole client of the account service: its configuration,
// fixed when the program is built, and the four requests it makes.
// Every request is blocking; call them only from threads that may block.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/https.h"
#include "util/json.h"

namespace vx {

struct AccountConfig {
    std::string url;      // trimmed, no trailing "/"
    std::string anon_key; // trimmed; sent with every request, never shown

    // Connection settings for tests against a local stand-in of the service;
    // the program leaves them as they are.
    std::string ca_file; // trust this certificate file instead of the system's
    long time_limit_ms = 10'000;
};

// The configuration text built into the program; nothing when the build left
// the service's address or key empty, which turns the account feature off.
std::optional<AccountConfig> load_account_config();
// The configuration text's reader: one object with the string members "url"
// and "anonKey".
std::optional<AccountConfig> parse_account_config(std::string_view text);

struct TokenResponse {
    std::string email;
    std::string refresh_token;
    std::string access_token;
    std::string user_id;
};

struct AuthError {
    enum class Kind {
        unreachable,      // no answer, or a status of 500 or above
        refresh_rejected, // a refresh answered with 400 or 401
        message,          // any other refusal; `message` is the user's text
    };
    Kind kind = Kind::unreachable;
    std::string message;
};

inline constexpr std::string_view kGrantPassword = "password";
inline constexpr std::string_view kGrantRefresh = "refresh_token";

std::expected<TokenResponse, AuthError> request_token(const AccountConfig& config, std::string_view grant,
                                                      const OrderedJson& body);
std::optional<std::string> fetch_display_name(const AccountConfig& config, const std::string& access_token);
// The localized sign-in text for the service's error answer (null when there
// was none).
std::string sign_in_error_message(const Json& answer);

// One HTTPS exchange as the service answered it; over_limit when the body
// passed the 10 MiB cap and was cut off.
using HttpAnswer = HttpsAnswer;
// Fails with the client's description when no answer came.
using HttpResult = std::expected<HttpAnswer, std::string>;

// The body as JSON: none when it is empty, too long or not JSON.
std::optional<Json> answer_json(const HttpAnswer& answer);

HttpResult read_progress(const AccountConfig& config, const std::string& access_token);
// `rows` is the JSON array of progress rows; written with sorted keys.
HttpResult upsert_progress(const AccountConfig& config, const std::string& access_token, const OrderedJson& rows);

// Compact JSON with the members of every object in ascending byte order of
// their names: the form of every request body.
std::string sorted_body(const OrderedJson& value);

inline constexpr std::size_t kAnswerLimitBytes = 10 * 1024 * 1024;

} // namespace vx
