/*
 * Keeps the account's secret as a generic Windows credential. credential_target_name builds the
 * target from the entry, and credential_blob turns UTF-8 text into little-endian UTF-16 bytes
 * within kSecretLimitUtf16 units, while credential_text reverses that. read, write and remove pass
 * these through CredReadW, CredWriteW and CredDeleteW.
 */
#include "account/windows/credential_manager_store.h"

#include <windows.h>

#include <wincred.h>

#include "platform/windows/win_text.h"

namespace vx {

std::wstring credential_target_name(const CredentialEntry& entry)
{
    return utf16_from_utf8(entry.user + "." + entry.service);
}

std::optional<std::string> credential_blob(const std::string& text)
{
    std::wstring wide = utf16_from_utf8(text);
    // This is the same limit save_stored_account checks, counted in UTF-16 units, so the blob is
    // at most 2,560 bytes.
    if (wide.size() > kSecretLimitUtf16)
        return std::nullopt;
    std::string blob;
    blob.reserve(wide.size() * 2);
    for (wchar_t unit : wide) {
        // The low byte comes first: the unit 0x00E7 becomes the bytes 0xE7 then 0x00.
        blob += static_cast<char>(unit & 0xFF);
        blob += static_cast<char>((unit >> 8) & 0xFF);
    }
    return blob;
}

std::optional<std::string> credential_text(std::string_view blob)
{
    // An odd byte count cannot be whole UTF-16 units.
    if (blob.size() % 2 != 0)
        return std::nullopt;
    std::wstring wide;
    wide.reserve(blob.size() / 2);
    for (std::size_t i = 0; i < blob.size(); i += 2)
        wide
            += static_cast<wchar_t>(static_cast<unsigned char>(blob[i]) | static_cast<unsigned char>(blob[i + 1]) << 8);
    // Strict: an unpaired surrogate makes the secret unreadable as text.
    if (!is_valid_utf16(wide))
        return std::nullopt;
    return utf8_from_utf16(wide);
}

std::optional<std::string> CredentialManagerStore::read(const CredentialEntry& entry)
{
    std::wstring target = credential_target_name(entry);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    std::string_view blob(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    std::optional<std::string> text = credential_text(blob);
    // The text is copied out of the blob before CredFree releases the credential that the view
    // points into.
    CredFree(credential);
    return text;
}

bool CredentialManagerStore::write(const CredentialEntry& entry, const std::string& secret)
{
    std::optional<std::string> blob = credential_blob(secret);
    // An over-limit text returns false before the credential manager is called.
    if (!blob)
        return false;
    std::wstring target = credential_target_name(entry);
    std::wstring user = utf16_from_utf8(entry.user);
    std::wstring comment = L"Vornelix account";
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.Comment = comment.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob->size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob->data());
    credential.Persist = CRED_PERSIST_ENTERPRISE;
    credential.UserName = user.data();
    return CredWriteW(&credential, 0) != FALSE;
}

void CredentialManagerStore::remove(const CredentialEntry& entry)
{
    std::wstring target = credential_target_name(entry);
    // The result of CredDeleteW is ignored, so deleting an entry that does not exist is silent.
    CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0);
}

CredentialStore& system_credential_store()
{
    // There is one store per process, built on first use.
    static CredentialManagerStore store;
    return store;
}

} // namespace vx
