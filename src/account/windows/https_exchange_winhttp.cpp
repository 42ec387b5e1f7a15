// The account service's HTTPS exchanges through WinHTTP, with the same
// rules as the other platforms' client: https only, redirects not followed,
// the certificate and host name checked, the body capped.

#include "account/https_exchange.h"

#include <windows.h>

#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/windows/win_text.h"
#include "util/lang.h"

namespace vx {

namespace {

// Closes the WinHTTP handle at scope end. Because session, connection and request are declared in
// that order, they close in reverse, request first.
struct Handle {
    HINTERNET h = nullptr;
    ~Handle()
    {
        if (h)
            WinHttpCloseHandle(h);
    }
};

// Builds a readable message for an error code: WinHTTP's own codes are looked up in winhttp.dll's
// message table, and other codes in the system's. The numeric code is always appended to the
// message.
std::string describe(DWORD error)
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
        // FormatMessageW ends its text with a line break, which is cut along with trailing spaces.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
    }
    if (text)
        LocalFree(text);
    std::string code = "WinHTTP " + std::to_string(error);
    return message.empty() ? code : message + " (" + code + ")";
}

HttpResult failure()
{
    // This must be called right after the failing call, before anything else can overwrite the
    // thread's last error.
    return std::unexpected(describe(GetLastError()));
}

// The DER bytes of the first certificate of a PEM file.
std::optional<std::string> pem_certificate(const std::string& file)
{
    // The path text is taken as UTF-8 through u8string; a missing or empty file leaves pem empty
    // and gives nothing.
    std::ifstream in(std::filesystem::path(std::u8string(file.begin(), file.end())), std::ios::binary);
    std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    // The first call only asks for the needed size, and the second fills the buffer of that size.
    if (pem.empty()
        || !CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                 nullptr, nullptr))
        return std::nullopt;
    std::string der(size, '\0');
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr))
        return std::nullopt;
    // The second call writes back the size it actually used.
    der.resize(size);
    return der;
}

// With a certificate file the peer must present exactly that certificate;
// the system's trust decides otherwise.
bool peer_is(HINTERNET request, const std::string& der)
{
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof certificate;
    // Without a server certificate the peer cannot be the pinned one.
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) || !certificate)
        return false;
    // The length is compared first, so std::equal never reads past the peer's encoded bytes; then
    // the whole DER encoding is compared byte for byte.
    bool same = certificate->cbCertEncoded == der.size()
        && std::equal(der.begin(), der.end(), reinterpret_cast<const char*>(certificate->pbCertEncoded));
    CertFreeCertificateContext(certificate);
    return same;
}

} // namespace

HttpResult https_exchange(const AccountConfig& config, bool post, const std::string& url, const Headers& headers,
                          const std::string* body)
{
    std::wstring wide_url = utf16_from_utf8(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // The -1 lengths make WinHttpCrackUrl return pointers into wide_url instead of copies, so host
    // and target are copied out of it here.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts))
        return failure();
    if (parts.nScheme != INTERNET_SCHEME_HTTPS)
        return std::unexpected(std::string("yalnızca https adreslerine bağlanılır"));
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query string follows the path, and an empty target becomes "/".
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty())
        target = L"/";

    std::optional<std::string> pinned;
    if (!config.ca_file.empty()) {
        // The pinned certificate is read before any network activity, so a bad file fails without
        // connecting.
        pinned = pem_certificate(config.ca_file);
        if (!pinned)
            return std::unexpected(std::string("sertifika dosyası okunamadı"));
    }

    Handle session{
        WinHttpOpen(L"Vornelix", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.h)
        return failure();
    // The same limit in milliseconds is used for resolving, connecting, sending and receiving.
    int limit = static_cast<int>(config.time_limit_ms);
    WinHttpSetTimeouts(session.h, limit, limit, limit, limit);
    Handle connection{WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
    if (!connection.h)
        return failure();
    Handle request{WinHttpOpenRequest(connection.h, post ? L"POST" : L"GET", target.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)};
    if (!request.h)
        return failure();
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    // With this policy a 3xx answer is not followed by WinHTTP and reaches the status check below.
    WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects);
    if (pinned) {
        // Only the chain's root is let off; the host name is still checked.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        WinHttpSetOption(request.h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    for (const auto& [name, value] : headers) {
        std::wstring line = utf16_from_utf8(name + ": " + value);
        // ADD with REPLACE replaces an existing header of the same name instead of adding a second
        // one.
        if (!WinHttpAddRequestHeaders(request.h, line.c_str(), static_cast<DWORD>(line.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
            return failure();
    }
    std::string sent = body ? *body : std::string();
    // A GET sends no body even when one is given, and a POST with an empty body passes a null
    // pointer and length 0.
    DWORD length = post ? static_cast<DWORD>(sent.size()) : 0;
    if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, post && length ? sent.data() : nullptr, length,
                            length, 0))
        return failure();
    if (!WinHttpReceiveResponse(request.h, nullptr))
        return failure();
    // With a pin, an answer from any other certificate is refused before its status or body is
    // read.
    if (pinned && !peer_is(request.h, *pinned))
        return std::unexpected(std::string("sunucunun sertifikası beklenen değil"));

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return failure();
    // An answer that only points elsewhere is no answer: redirects are not
    // followed.
    if (status >= 300 && status < 400)
        return std::unexpected(vx::fill("yönlendirme izlenmedi ({})", {std::to_string(status)}));

    HttpAnswer answer;
    answer.status = static_cast<long>(status);
    char chunk[16384];
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request.h, chunk, sizeof chunk, &read))
            return failure();
        if (read == 0)
            break;
        // Once the body plus the next chunk of up to 16,384 bytes would pass kAnswerLimitBytes,
        // the body is emptied and over_limit is set. The status is still returned, so callers must
        // check over_limit.
        if (answer.body.size() + read > kAnswerLimitBytes) {
            answer.over_limit = true; // the rest is never read
            answer.body.clear();
            break;
        }
        answer.body.append(chunk, read);
    }
    return answer;
}

} // namespace vx
