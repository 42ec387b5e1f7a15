#pragma once
// The signed-in account, kept as one secret of the system's credential
// store (never in the data folder): the e-mail, the current refresh token
// and the display name. The password is never kept.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct Stored {
    std::string email;
    std::string refresh_token;
    std::optional<std::string> name;
    friend bool operator==(const Stored&, const Stored&) = default;
};

// Compact JSON, members email, refresh_token, name (null when none).
std::string stored_to_text(const Stored& stored);
// Strict: email and refresh_token required strings, name a string, null or
// missing; other members ignored; duplicates and trailing text refused.
std::optional<Stored> parse_stored(std::string_view text);

// Where the account's secret lives in the credential store.
struct CredentialEntry {
    std::string service;
    std::string user;
};
CredentialEntry account_credential_entry();

// One secret text per entry. A store that can't be reached reads nothing
// and drops writes and deletions.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual std::optional<std::string> read(const CredentialEntry& entry) = 0;
    // False when the store refused or couldn't be reached.
    virtual bool write(const CredentialEntry& entry, const std::string& secret) = 0;
    virtual void remove(const CredentialEntry& entry) = 0;
};

// The store of this system: the Secret Service on Linux.
CredentialStore& system_credential_store();

// The store keeps at most 1,280 UTF-16 code units of secret text.
inline constexpr std::size_t kSecretLimitUtf16 = 1280;

// Any failure on the way gives nothing.
std::optional<Stored> load_stored_account(CredentialStore& store);
// Failures, and a record too long for the store, leave the entry as it was.
void save_stored_account(CredentialStore& store, const Stored& stored);
void delete_stored_account(CredentialStore& store);

} // namespace vx
