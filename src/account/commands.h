#pragma once
// The bodies of the account commands. account_status and account_sign_in
// block on the network: the shell runs them on its blocking pool.
// account_sign_out is quick and runs where synchronous commands run.

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "util/json.h"

namespace vx {

struct Core;
struct Services;
class CommandTable;
class AccountContext;

struct AccountStatus {
    bool enabled = false;
    std::optional<std::string> email;
    std::optional<std::string> name;
    bool online = true;
    std::optional<bool> synced;
    friend bool operator==(const AccountStatus&, const AccountStatus&) = default;
};

// Members enabled, email, name, online, synced; absent values as null.
OrderedJson serialize_account_status(const AccountStatus& status);

// Refreshes the stored account's token and checks it with the service.
// Never fails.
AccountStatus refresh_account(AccountContext& account);
AccountStatus account_status(AccountContext& account);

// Signs in with the service and stores the account; fails with the user's
// text.
std::expected<AccountStatus, std::string> sign_in(AccountContext& account, const std::string& email,
                                                  const std::string& password);
// The sync that follows a sign-in; runs even while a background sync does.
bool sign_in_sync_task(AccountContext& account, Core& core);
// sign_in, then sign_in_sync_task; the answer's synced tells how it went.
std::expected<AccountStatus, std::string> account_sign_in(AccountContext& account, Core& core, const std::string& email,
                                                          const std::string& password);

AccountStatus account_sign_out(AccountContext& account);

// Fills the program's services' spawn_sync with the program's account.
void install_account_hooks(Services& services);
// Registers account_status, account_sign_in (both on the pool) and
// account_sign_out with the program's account. `core` gives the program's
// Core once it exists; a sign-in before that answers synced false.
void register_account_commands(CommandTable& table, std::function<Core*()> core);

} // namespace vx
