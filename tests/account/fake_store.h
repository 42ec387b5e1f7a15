/*
 * Holds credentials in memory, keyed by the entry's service and user and guarded by one mutex so
 * that command and sync threads can share it. write always succeeds and counts each call. secret
 * and set_secret read and write the account's own entry directly, so tests can inspect or plant
 * the stored text.
 */
#pragma once
// A credential store in memory, for every test but the Secret Service ones.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "account/stored_account.h"

namespace vx::test {

class FakeStore final : public CredentialStore {
public:
    std::optional<std::string> read(const CredentialEntry& entry) override
    {
        std::lock_guard lock(mutex_);
        auto it = secrets_.find(key(entry));
        if (it == secrets_.end())
            return std::nullopt;
        return it->second;
    }
    bool write(const CredentialEntry& entry, const std::string& secret) override
    {
        std::lock_guard lock(mutex_);
        // Every write counts, even one that stores the same value again.
        ++writes_;
        secrets_[key(entry)] = secret;
        return true;
    }
    void remove(const CredentialEntry& entry) override
    {
        std::lock_guard lock(mutex_);
        secrets_.erase(key(entry));
    }

    // The account's secret as the store holds it.
    std::optional<std::string> secret() { return read(account_credential_entry()); }
    void set_secret(const std::string& text) { write(account_credential_entry(), text); }
    int writes()
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    // The entry's service and user together form the map key, so entries that differ in either one
    // are kept apart.
    static std::pair<std::string, std::string> key(const CredentialEntry& e) { return {e.service, e.user}; }
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> secrets_;
    int writes_ = 0;
};

} // namespace vx::test
