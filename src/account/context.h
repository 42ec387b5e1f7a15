#pragma once
// What the account commands and the progress sync share while the program
// runs: the service configuration, the credential store and the guard of
// the stored account.
//
// The guard: one lock over every read-check-write of the stored account,
// and a generation that a sign-out (and a sign-in's new account) moves on.
// A task that read the account in an older generation never writes it back,
// so a status check or sync that ends after a sign-out cannot undo it.
//
// Refreshes: the service rotates the refresh token on every use and may
// treat a second use of the same token as reuse, so one refresh runs at a
// time and callers that overlap it share its result.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "account/client.h"
#include "account/stored_account.h"

namespace vx {

class AccountContext {
public:
    using ConfigSource = std::function<std::optional<AccountConfig>()>;

    AccountContext(ConfigSource config, CredentialStore& store);
    AccountContext(const AccountContext&) = delete;
    AccountContext& operator=(const AccountContext&) = delete;

    // Read anew at every call.
    std::optional<AccountConfig> config() const { return config_(); }

    std::uint64_t generation();
    bool is_current(std::uint64_t generation);

    // Writes the account only when its generation is still `generation`.
    bool save_if_current(std::uint64_t generation, const Stored& stored);
    bool delete_if_current(std::uint64_t generation);

    // A sign-in's new account: written unless a sign-out came after the
    // sign-in began, when it read `sign_outs`. Starts a new generation.
    std::uint64_t sign_out_count();
    bool replace_account(std::uint64_t sign_outs, const Stored& stored);
    // Removes the account and voids every later save of older tasks.
    void sign_out();

    struct Refresh {
        std::uint64_t generation = 0;
        Stored stored; // as read before the refresh
        std::expected<TokenResponse, AuthError> token;
    };
    // Trades the stored refresh token for new tokens and saves the rotated
    // one (e-mail from the answer, else the stored one; the stored name).
    // Nothing when no account is stored.
    std::optional<Refresh> refresh(const AccountConfig& config);

    // Set while a background sync runs (at most one at a time).
    std::atomic<bool> sync_busy{false};

private:
    struct Flight;

    ConfigSource config_;
    CredentialStore& store_;
    std::mutex mutex_;
    std::uint64_t generation_ = 0;
    std::uint64_t sign_outs_ = 0;
    std::shared_ptr<Flight> flight_;
};

// The program's context: the built-in configuration and the system's
// credential store.
AccountContext& program_account();

} // namespace vx
