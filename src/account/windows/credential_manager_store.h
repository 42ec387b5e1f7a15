#pragma once
// The account's secret in Windows Credential Manager: one generic
// credential whose target name is "<user>.<service>", its secret the text
// as UTF-16 little-endian without a terminating zero.

#include <optional>
#include <string>

#include "account/stored_account.h"

namespace vx {

// "hesap.Vornelix" for the account's entry.
std::wstring credential_target_name(const CredentialEntry& entry);

// The secret's bytes for a text; none when it passes the store's limit.
std::optional<std::string> credential_blob(const std::string& text);
// The text of a secret's bytes; none for an odd length or invalid UTF-16.
std::optional<std::string> credential_text(std::string_view blob);

class CredentialManagerStore final : public CredentialStore {
public:
    std::optional<std::string> read(const CredentialEntry& entry) override;
    bool write(const CredentialEntry& entry, const std::string& secret) override;
    void remove(const CredentialEntry& entry) override;
};

} // namespace vx
