/*
 * Turns the client and the shared AccountContext into the account commands' answers. Status checks
 * go through AccountContext::refresh and then fetch the display name. Sign-in reads the sign-out
 * count before any network call and hands it to replace_account, so a sign-out made during the
 * sign-in wins. All writes pass through the context's generation checks. Errors never escape:
 * exceptions become a disabled status, a false synced or an error text, and every AccountStatus is
 * serialized to JSON for the command table.
 */
#include "account/commands.h"

#include <exception>

#include "account/context.h"
#include "account/sync.h"
#include "core/command_table.h"
#include "core/services.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {

OrderedJson serialize_account_status(const AccountStatus& status)
{
    OrderedJson json = OrderedJson::object();
    json["enabled"] = status.enabled;
    json["email"] = status.email ? OrderedJson(*status.email) : OrderedJson(nullptr);
    json["name"] = status.name ? OrderedJson(*status.name) : OrderedJson(nullptr);
    json["online"] = status.online;
    json["synced"] = status.synced ? OrderedJson(*status.synced) : OrderedJson(nullptr);
    return json;
}

// The outcomes, in order: no configuration gives disabled. No stored account gives enabled with no
// e-mail, with online left at its default true. A rejected refresh deletes the account if the
// generation is unchanged and reports signed out. Any other failure keeps the stored e-mail and
// name with online false. Success saves the rotated token again, now with the fetched or stored
// name and the answer's or stored e-mail.
AccountStatus refresh_account(AccountContext& account)
{
    auto config = account.config();
    if (!config)
        return {.enabled = false};
    auto refresh = account.refresh(*config);
    if (!refresh)
        return {.enabled = true};
    if (!refresh->token) {
        if (refresh->token.error().kind == AuthError::Kind::refresh_rejected) {
            account.delete_if_current(refresh->generation);
            return {.enabled = true};
        }
        return {.enabled = true, .email = refresh->stored.email, .name = refresh->stored.name, .online = false};
    }
    const TokenResponse& token = *refresh->token;
    std::optional<std::string> name = fetch_display_name(*config, token.access_token);
    if (!name)
        name = refresh->stored.name;
    std::string email = token.email.empty() ? refresh->stored.email : token.email;
    account.save_if_current(refresh->generation, Stored{email, token.refresh_token, name});
    return {.enabled = true, .email = email, .name = name, .online = true};
}

AccountStatus account_status(AccountContext& account)
{
    try {
        return refresh_account(account);
    } catch (...) {
        return {.enabled = false};
    }
}

// The sign-out count is read first, so a sign-out at any point during the network calls voids the
// final write. Only an address containing '@' with a non-empty password reaches the service. The
// e-mail is stored trimmed unless the service answers with one.
std::expected<AccountStatus, std::string> sign_in(AccountContext& account, const std::string& email,
                                                  const std::string& password)
{
    std::uint64_t sign_outs = account.sign_out_count();
    auto config = account.config();
    if (!config)
        return std::unexpected(
            std::string(localize("Hesap sistemi henüz açık değil.", "The account system isn't available yet.")));
    std::string trimmed(trim_white_space(email));
    if (trimmed.find('@') == std::string::npos || password.empty())
        return std::unexpected(std::string(localize("E-posta ve şifreni yaz.", "Enter your email and password.")));

    auto token = request_token(*config, kGrantPassword, OrderedJson{{"email", trimmed}, {"password", password}});
    if (!token) {
        // Only message errors carry text meant for the user; unreachable and refresh_rejected both
        // get the connection text.
        if (token.error().kind == AuthError::Kind::message)
            return std::unexpected(token.error().message);
        return std::unexpected(std::string(localize("Sunucuya ulaşılamadı. İnternet bağlantını kontrol et.",
                                                    "Couldn't reach the server. Check your internet connection.")));
    }
    std::string stored_email = token->email.empty() ? trimmed : token->email;
    std::optional<std::string> name = fetch_display_name(*config, token->access_token);
    account.replace_account(sign_outs, Stored{stored_email, token->refresh_token, name});
    return AccountStatus{.enabled = true, .email = stored_email, .name = name, .online = true};
}

bool sign_in_sync_task(AccountContext& account, Core& core)
{
    try {
        return sync_progress(account, core).has_value();
    } catch (...) {
        return false;
    }
}

std::expected<AccountStatus, std::string> account_sign_in(AccountContext& account, Core& core, const std::string& email,
                                                          const std::string& password)
{
    std::expected<AccountStatus, std::string> status;
    try {
        status = sign_in(account, email, password);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    } catch (...) {
        return std::unexpected(std::string("sign-in task ended abnormally"));
    }
    if (!status)
        return status;
    // The sync runs only after a successful sign-in, and its outcome goes into synced without
    // turning the sign-in into a failure.
    status->synced = sign_in_sync_task(account, core);
    return status;
}

AccountStatus account_sign_out(AccountContext& account)
{
    account.sign_out();
    return {.enabled = account.config().has_value()};
}

void install_account_hooks(Services& services)
{
    services.spawn_sync = program_spawn_sync();
}

void register_account_commands(CommandTable& table, std::function<Core*()> core)
{
    table.add("account_status", CommandRun::task,
              [](Core&) -> CommandResult { return serialize_account_status(account_status(program_account())); });
    table.add("account_sign_in", CommandRun::task, {"email", "password"},
              [core](Core&, std::string email, std::string password) -> CommandResult {
                  AccountContext& account = program_account();
                  // With no Core yet, or no getter at all, the sign-in runs without the sync and
                  // answers synced false.
                  Core* target = core ? core() : nullptr;
                  std::expected<AccountStatus, std::string> status;
                  if (target) {
                      status = account_sign_in(account, *target, email, password);
                  } else {
                      try {
                          status = sign_in(account, email, password);
                      } catch (const std::exception& e) {
                          return std::unexpected(std::string(e.what()));
                      }
                      if (status)
                          status->synced = false;
                  }
                  if (!status)
                      return std::unexpected(status.error());
                  return serialize_account_status(*status);
              });
    // Runs where synchronous commands run, since it makes no network call and only touches the
    // store and the context.
    table.add("account_sign_out", CommandRun::main,
              [](Core&) -> CommandResult { return serialize_account_status(account_sign_out(program_account())); });
}

} // namespace vx
