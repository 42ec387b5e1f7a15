// The credential store on Linux: the freedesktop Secret Service (GNOME
// Keyring, KWallet) through libsecret. When no Secret Service answers, the
// store reads nothing and drops writes: the account is never put in a file.

#include "account/stored_account.h"

#include <libsecret/secret.h>

namespace vx {

namespace {

// Items are matched on two string attributes, service and username, both taken from the
// CredentialEntry; the entry with a null name ends the attribute list.
const SecretSchema* account_schema()
{
    // clang-format off
    static const SecretSchema schema = {
        "com.vornelix.Account",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    // clang-format on
    return &schema;
}

class SecretServiceStore final : public CredentialStore {
public:
    // Gives nothing both when the lookup fails and when no item matches. A found secret is copied
    // into a std::string before libsecret's copy is freed.
    std::optional<std::string> read(const CredentialEntry& entry) override
    {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(account_schema(), nullptr, &error, "service", entry.service.c_str(),
                                                    "username", entry.user.c_str(), nullptr);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        if (!secret)
            return std::nullopt;
        std::string text(secret);
        secret_password_free(secret);
        return text;
    }

    // Stores into the default collection, under a label built from the entry's user and service.
    // Returns true only when libsecret reports success and no error.
    bool write(const CredentialEntry& entry, const std::string& secret) override
    {
        GError* error = nullptr;
        std::string label = entry.user + "." + entry.service + " (Vornelix account)";
        gboolean ok = secret_password_store_sync(account_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secret.c_str(), nullptr, &error, "service", entry.service.c_str(),
                                                 "username", entry.user.c_str(), nullptr);
        if (error)
            g_error_free(error);
        return ok && !error;
    }

    // Errors are freed and ignored, so removing an absent item and failing to reach the service
    // look the same to the caller.
    void remove(const CredentialEntry& entry) override
    {
        GError* error = nullptr;
        secret_password_clear_sync(account_schema(), nullptr, &error, "service", entry.service.c_str(), "username",
                                   entry.user.c_str(), nullptr);
        if (error)
            g_error_free(error);
    }
};

} // namespace

// One store for the whole program, built at first use.
CredentialStore& system_credential_store()
{
    static SecretServiceStore store;
    return store;
}

} // namespace vx
