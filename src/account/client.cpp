#include "account/client.h"

#include <algorithm>

#include "account/build_config.h"
#include "platform/linux/curl_library.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {

namespace {

std::string configuration_text()
{
    std::string_view url = VX_ACCOUNT_URL_TEXT;
    std::string_view key = VX_ACCOUNT_ANON_KEY_TEXT;
    if (url.empty() && key.empty())
        return {};
    OrderedJson text = {{"url", url}, {"anonKey", key}};
    return dump_compact(text);
}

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

struct Sink {
    std::string body;
    bool over_limit = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    size_t bytes = size * count;
    if (sink->body.size() + bytes > ANSWER_LIMIT_BYTES) {
        sink->over_limit = true;
        return 0; // ends the transfer: the rest is never read
    }
    sink->body.append(data, bytes);
    return bytes;
}

struct CurlHandle {
    const CurlLibrary& lib;
    CURL* curl = lib.easy_init();
    curl_slist* headers = nullptr;
    ~CurlHandle()
    {
        lib.slist_free_all(headers);
        if (curl)
            lib.easy_cleanup(curl);
    }
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// One exchange with a fresh client: https only, no redirects followed, the
// peer's certificate and name checked, nothing logged, nothing kept.
HttpResult exchange(const AccountConfig& config, bool post, const std::string& url, const Headers& headers,
                    const std::string* body)
{
    auto loaded = load_curl();
    if (!loaded)
        return std::unexpected(loaded.error());
    const CurlLibrary& lib = **loaded;
    CurlHandle handle{lib};
    CURL* curl = handle.curl;
    if (!curl)
        return std::unexpected(std::string("HTTPS istemcisi kurulamadı"));

    for (const auto& [name, value] : headers)
        handle.headers = lib.slist_append(handle.headers, (name + ": " + value).c_str());
    if (body) // the whole body goes at once, without waiting for "100 Continue"
        handle.headers = lib.slist_append(handle.headers, "Expect:");

    Sink sink;
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, config.time_limit_ms);
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, handle.headers);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (!config.ca_file.empty())
        lib.easy_setopt(curl, CURLOPT_CAINFO, config.ca_file.c_str());
    if (post) {
        lib.easy_setopt(curl, CURLOPT_POST, 1L);
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body ? body->c_str() : "");
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    } else {
        lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = lib.easy_perform(curl);
    long status = 0;
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.over_limit))
        return std::unexpected(std::string(lib.easy_strerror(code)));
    // An answer that only points elsewhere is no answer: redirects are not
    // followed.
    if (status >= 300 && status < 400)
        return std::unexpected(vx::fill("yönlendirme izlenmedi ({})", {std::to_string(status)}));
    HttpAnswer answer;
    answer.status = status;
    answer.over_limit = sink.over_limit;
    if (!sink.over_limit)
        answer.body = std::move(sink.body);
    return answer;
}

Headers user_headers(const AccountConfig& config, const std::string& access_token)
{
    return {{"apikey", config.anon_key}, {"Authorization", "Bearer " + access_token}};
}

std::string member_string(const Json& object, std::string_view name)
{
    if (!object.is_object())
        return {};
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

} // namespace

std::optional<AccountConfig> parse_account_config(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root || !root->is_object())
        return std::nullopt;
    auto url_member = root->find("url");
    auto key_member = root->find("anonKey");
    if (url_member == root->end() || key_member == root->end() || !url_member->is_string()
        || !key_member->is_string())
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

std::optional<Json> answer_json(const HttpAnswer& answer)
{
    if (answer.over_limit || answer.body.empty())
        return std::nullopt;
    return parse_json_strict(answer.body);
}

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

std::expected<TokenResponse, AuthError> request_token(const AccountConfig& config, std::string_view grant,
                                                      const OrderedJson& body)
{
    std::string url = config.url + "/auth/v1/token?grant_type=" + std::string(grant);
    std::string text = sorted_body(body);
    auto answer = exchange(config, true, url, {{"apikey", config.anon_key}, {"Content-Type", "application/json"}},
                           &text);
    if (!answer)
        return std::unexpected(AuthError{AuthError::Kind::Unreachable, {}});

    auto json = answer_json(*answer);
    if (answer->status == 200) {
        if (!json || !json->is_object() || member_string(*json, "refresh_token").empty())
            return std::unexpected(AuthError{AuthError::Kind::Message, sign_in_error_message(nullptr)});
        TokenResponse token;
        token.refresh_token = member_string(*json, "refresh_token");
        token.access_token = member_string(*json, "access_token");
        if (auto user = json->find("user"); user != json->end()) {
            token.email = member_string(*user, "email");
            token.user_id = member_string(*user, "id");
        }
        return token;
    }
    if (grant == GRANT_REFRESH && (answer->status == 400 || answer->status == 401))
        return std::unexpected(AuthError{AuthError::Kind::RefreshRejected, {}});
    if (answer->status < 500)
        return std::unexpected(
            AuthError{AuthError::Kind::Message, sign_in_error_message(json ? *json : Json(nullptr))});
    return std::unexpected(AuthError{AuthError::Kind::Unreachable, {}});
}

std::optional<std::string> fetch_display_name(const AccountConfig& config, const std::string& access_token)
{
    auto answer = exchange(config, false, config.url + "/rest/v1/profiles?select=display_name&limit=1",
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
    return exchange(config, false, config.url + "/rest/v1/progress?select=data&limit=1",
                    user_headers(config, access_token), nullptr);
}

HttpResult upsert_progress(const AccountConfig& config, const std::string& access_token, const OrderedJson& rows)
{
    Headers headers = user_headers(config, access_token);
    headers.emplace_back("Content-Type", "application/json");
    headers.emplace_back("Prefer", "resolution=merge-duplicates,return=minimal");
    std::string text = sorted_body(rows);
    return exchange(config, true, config.url + "/rest/v1/progress?on_conflict=user_id", headers, &text);
}

} // namespace vx
