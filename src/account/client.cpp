/*
 * Builds the account service's requests and reads its answers. Every request goes through
 * exchange, which sends one POST or GET under the configured time limit and answer cap, and turns
 * a 300s status into an error. Request bodies first pass through sort_keys, so their member order
 * is fixed. request_token maps each token answer to a TokenResponse or an AuthError kind, using
 * sign_in_error_message for the user's text. The configuration comes from two build-time texts,
 * wrapped as JSON and read back by parse_account_config.
 */
#include "account/client.h"

#include <algorithm>
#include <mutex>

#include "account/build_config.h"
#include "platform/https.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {

namespace {

// Empty when both build values are empty, so no configuration is read. With just one of them
// empty, the JSON is still built, and parse_account_config then refuses the empty member.
std::string configuration_text()
{
    std::string_view url = VX_ACCOUNT_URL_TEXT;
    std::string_view key = VX_ACCOUNT_ANON_KEY_TEXT;
    if (url.empty() && key.empty())
        return {};
    OrderedJson text = {{"url", url}, {"anonKey", key}};
    return dump_compact(text);
}

// Rebuilds every object at any depth, including objects inside arrays, with its members in
// ascending name order: {"b":1,"a":{"d":0,"c":0}} becomes {"a":{"c":0,"d":0},"b":1}. Array element
// order and scalars stay as they were.
OrderedJson sort_keys(OrderedJson value)
{
    if (value.is_array()) {
        for (auto& item : value)
            item = sort_keys(std::move(item));
        return value;
    }
    if (!value.is_object())
        return value;
    std::vector<std::pair<std::string, OrderedJson>> members;
    members.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it)
        members.emplace_back(it.key(), sort_keys(std::move(it.value())));
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    OrderedJson out = OrderedJson::object();
    for (auto& [name, member] : members)
        out.emplace(std::move(name), std::move(member));
    return out;
}

HttpsHeaders user_headers(const AccountConfig& config, const std::string& access_token)
{
    return {{"apikey", config.anon_key}, {"Authorization", "Bearer " + access_token}};
}

// Empty when the value is not an object, or when the member is missing or is not a string, so
// callers treat all these cases alike.
std::string member_string(const Json& object, std::string_view name)
{
    if (!object.is_object())
        return {};
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

// One exchange with the service: a POST when `body` is given, else a GET;
// no redirect followed, the answer capped at kAnswerLimitBytes.
HttpResult exchange(const AccountConfig& config, const std::string& url, const HttpsHeaders& headers,
                    const std::string* body)
{
    HttpsRequest request;
    request.url = url;
    request.headers = headers;
    if (body)
        request.body = *body;
    request.max_bytes = kAnswerLimitBytes;
    request.time_limit = std::chrono::milliseconds(config.time_limit_ms);
    request.ca_file = config.ca_file;
    auto answer = https_exchange(request);
    if (!answer)
        return std::unexpected(answer.error());
    // An answer that only points elsewhere is no answer.
    if (answer->status >= 300 && answer->status < 400)
        return std::unexpected(vx::fill("yönlendirme izlenmedi ({})", {std::to_string(answer->status)}));
    return std::move(*answer);
}

} // namespace

// Both members must be strings. Each is trimmed of white space, and the url also loses every
// trailing slash, so a url ending in "//" ends in neither and paths beginning with "/" can be
// appended. Either member being empty after trimming gives nothing.
std::optional<AccountConfig> parse_account_config(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root || !root->is_object())
        return std::nullopt;
    auto url_member = root->find("url");
    auto key_member = root->find("anonKey");
    if (url_member == root->end() || key_member == root->end() || !url_member->is_string() || !key_member->is_string())
        return std::nullopt;
    std::string url(trim_white_space(url_member->get_ref<const std::string&>()));
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    std::string key(trim_white_space(key_member->get_ref<const std::string&>()));
    if (url.empty() || key.empty())
        return std::nullopt;
    AccountConfig config;
    config.url = std::move(url);
    config.anon_key = std::move(key);
    return config;
}

std::optional<AccountConfig> load_account_config()
{
    return parse_account_config(configuration_text());
}

std::string sorted_body(const OrderedJson& value)
{
    return dump_compact(sort_keys(value));
}

// An empty body, or one cut at the cap, gives nothing without any parse; otherwise this returns
// the strict parser's result, which is nothing for invalid JSON.
std::optional<Json> answer_json(const HttpAnswer& answer)
{
    if (answer.over_limit || answer.body.empty())
        return std::nullopt;
    return parse_json_strict(answer.body);
}

// Joins msg and error_description with a space and lowercases both texts, then tests the cases in
// order: unconfirmed e-mail, bad credentials, rate limiting (where any code containing "rate"
// counts). A null or non-object answer leaves the code empty and the detail " ", so it falls
// through to the generic text.
std::string sign_in_error_message(const Json& answer)
{
    std::string code = to_lower(member_string(answer, "error_code"));
    std::string detail = to_lower(member_string(answer, "msg") + " " + member_string(answer, "error_description"));
    auto has = [&](std::string_view needle) { return detail.find(needle) != std::string::npos; };

    if (code == "email_not_confirmed" || has("email not confirmed"))
        return std::string(localize("E-postanı doğrulaman gerekiyor. Gelen kutundaki bağlantıya tıkla.",
                                    "You need to verify your email first. Click the link in your inbox."));
    if (code == "invalid_credentials" || has("invalid login credentials"))
        return std::string(localize("E-posta veya şifre hatalı.", "Wrong email or password."));
    if (code.find("rate") != std::string::npos || has("rate limit") || has("too many"))
        return std::string(localize("Çok fazla deneme yapıldı. Biraz bekleyip tekrar dene.",
                                    "Too many attempts. Wait a bit and try again."));
    return std::string(localize("Giriş yapılamadı. Biraz sonra tekrar dene.", "Couldn't sign in. Try again in a bit."));
}

// A transport error, including a 300s status, is unreachable. A 200 must carry a non-empty
// refresh_token, or it gets the generic sign-in text. The email and id are read only when a user
// member is present; otherwise they stay empty.
std::expected<TokenResponse, AuthError> request_token(const AccountConfig& config, std::string_view grant,
                                                      const OrderedJson& body)
{
    std::string url = config.url + "/auth/v1/token?grant_type=" + std::string(grant);
    std::string text = sorted_body(body);
    auto answer = exchange(config, url, {{"apikey", config.anon_key}, {"Content-Type", "application/json"}}, &text);
    if (!answer)
        return std::unexpected(AuthError{AuthError::Kind::unreachable, {}});

    auto json = answer_json(*answer);
    if (answer->status == 200) {
        if (!json || !json->is_object() || member_string(*json, "refresh_token").empty())
            return std::unexpected(AuthError{AuthError::Kind::message, sign_in_error_message(nullptr)});
        TokenResponse token;
        token.refresh_token = member_string(*json, "refresh_token");
        token.access_token = member_string(*json, "access_token");
        if (auto user = json->find("user"); user != json->end()) {
            token.email = member_string(*user, "email");
            token.user_id = member_string(*user, "id");
        }
        return token;
    }
    // Tested before the under-500 case, so a refused refresh is reported as refresh_rejected
    // rather than as a message. The same statuses on a password grant become the user's text.
    if (grant == kGrantRefresh && (answer->status == 400 || answer->status == 401))
        return std::unexpected(AuthError{AuthError::Kind::refresh_rejected, {}});
    if (answer->status < 500)
        return std::unexpected(
            AuthError{AuthError::Kind::message, sign_in_error_message(json ? *json : Json(nullptr))});
    return std::unexpected(AuthError{AuthError::Kind::unreachable, {}});
}

// Only the first row counts. A failed request, a non-200 status, a missing row, or a display_name
// that is absent, not a string or only white space gives nothing, and callers then keep the stored
// name.
std::optional<std::string> fetch_display_name(const AccountConfig& config, const std::string& access_token)
{
    auto answer = exchange(config, config.url + "/rest/v1/profiles?select=display_name&limit=1",
                           user_headers(config, access_token), nullptr);
    if (!answer || answer->status != 200)
        return std::nullopt;
    auto json = answer_json(*answer);
    if (!json || !json->is_array() || json->empty() || !(*json)[0].is_object())
        return std::nullopt;
    const Json& row = (*json)[0];
    auto name = row.find("display_name");
    if (name == row.end() || !name->is_string())
        return std::nullopt;
    std::string trimmed(trim_white_space(name->get_ref<const std::string&>()));
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

HttpResult read_progress(const AccountConfig& config, const std::string& access_token)
{
    return exchange(config, config.url + "/rest/v1/progress?select=data&limit=1", user_headers(config, access_token),
                    nullptr);
}

// The on_conflict query and the Prefer header ask the service to merge a row that clashes on
// user_id instead of refusing it, and to answer without echoing the rows.
HttpResult upsert_progress(const AccountConfig& config, const std::string& access_token, const OrderedJson& rows)
{
    HttpsHeaders headers = user_headers(config, access_token);
    headers.emplace_back("Content-Type", "application/json");
    headers.emplace_back("Prefer", "resolution=merge-duplicates,return=minimal");
    std::string text = sorted_body(rows);
    return exchange(config, config.url + "/rest/v1/progress?on_conflict=user_id", headers, &text);
}

} // namespace vx
