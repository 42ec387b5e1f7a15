// HTTPS exchanges through WinHTTP, with the rules of platform/https.h.
// WinHTTP runs them asynchronously: its own timeouts start anew for each
// step (name lookup, connection, sending, each wait for the answer), so
// waiting here, up to the request's one deadline, and each step's timeouts
// set to the time left, hold the whole exchange to its time limit.

#include "platform/https.h"

#include <windows.h>

#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/windows/win_text.h"

namespace vx {

namespace {

struct InternetHandle {
    HINTERNET h = nullptr;
    ~InternetHandle()
    {
        if (h)
            WinHttpCloseHandle(h);
    }
};

std::string winhttp_error_text(DWORD error)
{
    wchar_t* text = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    HMODULE module = GetModuleHandleW(L"winhttp.dll");
    if (module && error >= WINHTTP_ERROR_BASE && error <= WINHTTP_ERROR_LAST)
        flags = (flags & ~FORMAT_MESSAGE_FROM_SYSTEM) | FORMAT_MESSAGE_FROM_HMODULE;
    DWORD length = FormatMessageW(flags, module, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text) {
        message = utf8_from_utf16(std::wstring_view(text, length));
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
    }
    if (text)
        LocalFree(text);
    std::string code = "WinHTTP " + std::to_string(error);
    return message.empty() ? code : message + " (" + code + ")";
}

std::unexpected<std::string> last_failure()
{
    return std::unexpected(winhttp_error_text(GetLastError()));
}

// What an exchange shares with WinHTTP's callback. WinHTTP may still end a
// step (and write into `chunk`) after the exchange gave up on it and closed
// the request, so the request handle owns this record: it goes when the
// handle's closing is reported.
struct Pending {
    HANDLE step_ended = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD status = 0; // the notice that ended the step
    DWORD error = 0;  // with WINHTTP_CALLBACK_STATUS_REQUEST_ERROR
    DWORD read = 0;   // with WINHTTP_CALLBACK_STATUS_READ_COMPLETE
    std::string body; // sent from here while the step runs
    char chunk[16384];

    ~Pending()
    {
        if (step_ended)
            CloseHandle(step_ended);
    }
};

void CALLBACK on_request_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length)
{
    auto* pending = reinterpret_cast<Pending*>(context);
    if (!pending)
        return;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        delete pending;
        return;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        pending->error = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        pending->read = length;
        break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        break;
    default:
        return;
    }
    pending->status = status;
    SetEvent(pending->step_ended);
}

constexpr const char* kPastTimeLimit = "the exchange took longer than its time limit";

// WinHTTP may also run part of a step on the calling thread (wine does):
// the step's own timeouts end where the exchange's time does, and a wait
// for data ends after the stall limit when there is one.
void limit_step(HINTERNET request, std::chrono::steady_clock::time_point deadline, std::chrono::seconds stall)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int step = static_cast<int>(std::clamp<long long>(left.count(), 1, INT_MAX));
    const int receive = stall.count() > 0 ? static_cast<int>(std::min<long long>(stall.count() * 1000, step)) : step;
    WinHttpSetTimeouts(request, step, step, step, receive);
}

// A step that failed at its time limit failed at the exchange's.
std::unexpected<std::string> step_failure(DWORD error, std::chrono::steady_clock::time_point deadline)
{
    if (std::chrono::steady_clock::now() >= deadline)
        return std::unexpected(std::string(kPastTimeLimit));
    return std::unexpected(winhttp_error_text(error));
}

// Waits for the step begun last, up to the deadline, asking the observer
// now and then whether to stop.
std::expected<void, std::string> wait_for_step(const Pending& pending, std::chrono::steady_clock::time_point deadline,
                                               const HttpsObserver& observer)
{
    for (;;) {
        if (observer.cancelled && observer.cancelled())
            return std::unexpected(std::string("the exchange was cancelled"));
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::unexpected(std::string(kPastTimeLimit));
        const auto wait = static_cast<DWORD>(std::min<long long>(left.count(), 100));
        if (WaitForSingleObject(pending.step_ended, wait) == WAIT_OBJECT_0)
            break;
    }
    if (pending.status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR)
        return step_failure(pending.error, deadline);
    return {};
}

// The DER bytes of the first certificate of a PEM file.
std::optional<std::string> pem_certificate(const std::string& file)
{
    std::ifstream in(std::filesystem::path(std::u8string(file.begin(), file.end())), std::ios::binary);
    std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    if (pem.empty()
        || !CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                 nullptr, nullptr))
        return std::nullopt;
    std::string der(size, '\0');
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr))
        return std::nullopt;
    der.resize(size);
    return der;
}

// With a certificate file the peer must present exactly that certificate;
// the system's trust decides otherwise.
bool peer_is(HINTERNET request, const std::string& der)
{
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof certificate;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) || !certificate)
        return false;
    bool same = certificate->cbCertEncoded == der.size()
        && std::equal(der.begin(), der.end(), reinterpret_cast<const char*>(certificate->pbCertEncoded));
    CertFreeCertificateContext(certificate);
    return same;
}

// The announced length of the answer's body, if any.
std::optional<std::uint64_t> content_length(HINTERNET request)
{
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    std::uint64_t length = 0;
    const wchar_t* c = text;
    if (*c == L'\0')
        return std::nullopt;
    for (; *c; ++c) {
        if (*c < L'0' || *c > L'9' || length > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        length = length * 10 + static_cast<std::uint64_t>(*c - L'0');
    }
    return length;
}

} // namespace

std::expected<HttpsAnswer, std::string> https_exchange(const HttpsRequest& request, const HttpsObserver& observer)
{
    if (!is_https_address(request.url))
        return std::unexpected("not an https address: " + request.url);
    std::wstring wide_url = utf16_from_utf8(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts))
        return last_failure();
    if (parts.nScheme != INTERNET_SCHEME_HTTPS)
        return std::unexpected("not an https address: " + request.url);
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty())
        target = L"/";

    std::optional<std::string> pinned;
    if (!request.ca_file.empty()) {
        pinned = pem_certificate(request.ca_file);
        if (!pinned)
            return std::unexpected("the certificate file can't be read: " + request.ca_file);
    }

    const auto deadline = std::chrono::steady_clock::now() + request.time_limit;
    InternetHandle session{WinHttpOpen(L"Vornelix", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC)};
    if (!session.h)
        return last_failure();
    InternetHandle connection{WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
    if (!connection.h)
        return last_failure();
    InternetHandle exchange{WinHttpOpenRequest(connection.h, request.body ? L"POST" : L"GET", target.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)};
    if (!exchange.h)
        return last_failure();
    auto owned = std::make_unique<Pending>();
    if (!owned->step_ended)
        return std::unexpected(std::string("the exchange could not be started"));
    if (WinHttpSetStatusCallback(exchange.h, on_request_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0)
        == WINHTTP_INVALID_STATUS_CALLBACK)
        return last_failure();
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(owned.get());
    if (!WinHttpSetOption(exchange.h, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context))
        return last_failure();
    Pending& pending = *owned.release(); // the request handle's from here
    // From an https address WinHTTP follows only to https ones under this
    // policy: a redirect to http comes back as the answer.
    DWORD policy = request.max_redirects > 0 ? WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP
                                             : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(exchange.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    if (request.max_redirects > 0) {
        DWORD most = static_cast<DWORD>(request.max_redirects);
        WinHttpSetOption(exchange.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &most, sizeof most);
    }
    if (pinned) {
        // Only the chain's root is let off; the host name is still checked.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        WinHttpSetOption(exchange.h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    for (const auto& [name, value] : request.headers) {
        std::wstring line = utf16_from_utf8(name + ": " + value);
        if (!WinHttpAddRequestHeaders(exchange.h, line.c_str(), static_cast<DWORD>(line.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
            return last_failure();
    }
    if (request.body)
        pending.body = *request.body;
    DWORD length = static_cast<DWORD>(pending.body.size());
    limit_step(exchange.h, deadline, request.stall_limit);
    if (!WinHttpSendRequest(exchange.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, length ? pending.body.data() : nullptr,
                            length, length, 0))
        return step_failure(GetLastError(), deadline);
    if (auto ended = wait_for_step(pending, deadline, observer); !ended)
        return std::unexpected(ended.error());
    limit_step(exchange.h, deadline, request.stall_limit);
    if (!WinHttpReceiveResponse(exchange.h, nullptr))
        return step_failure(GetLastError(), deadline);
    if (auto ended = wait_for_step(pending, deadline, observer); !ended)
        return std::unexpected(ended.error());
    if (pinned && !peer_is(exchange.h, *pinned))
        return std::unexpected(std::string("the server's certificate is not the one expected"));

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(exchange.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return last_failure();

    HttpsAnswer answer;
    answer.status = static_cast<long>(status);
    const std::optional<std::uint64_t> announced = content_length(exchange.h);
    if (announced && *announced > request.max_bytes) {
        answer.over_limit = true;
        return answer;
    }
    if (observer.head && !observer.head(answer.status, announced))
        return answer;
    // The body grows in place to its announced length, never copied on the way.
    if (announced)
        answer.body.reserve(static_cast<std::size_t>(*announced));
    for (;;) {
        limit_step(exchange.h, deadline, request.stall_limit);
        if (!WinHttpReadData(exchange.h, pending.chunk, sizeof pending.chunk, nullptr))
            return step_failure(GetLastError(), deadline);
        if (auto ended = wait_for_step(pending, deadline, observer); !ended)
            return std::unexpected(ended.error());
        const DWORD read = pending.read;
        if (read == 0)
            break;
        if (answer.body.size() + read > request.max_bytes) {
            answer.over_limit = true; // the rest is never read
            answer.body.clear();
            answer.body.shrink_to_fit();
            break;
        }
        answer.body.append(pending.chunk, read);
        if (observer.progress)
            observer.progress(read);
    }
    return answer;
}

} // namespace vx
