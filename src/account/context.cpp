/*
 * Implements the guard over the stored account: each generation check and the write that follows
 * it happen under one mutex. replace_account and sign_out advance the generation, so writes from
 * older tasks are refused. refresh lets one caller per generation, the leader, make the network
 * exchange. Callers that arrive meanwhile wait on the Flight's shared future and receive the same
 * Refresh or exception.
 */
#include "account/context.h"

namespace vx {

// result must stay declared after promise, because it is initialised from promise's future; the
// reverse order would read an unconstructed promise.
struct AccountContext::Flight {
    std::uint64_t generation = 0;
    std::promise<std::optional<Refresh>> promise;
    std::shared_future<std::optional<Refresh>> result = promise.get_future().share();
};

AccountContext::AccountContext(ConfigSource config, CredentialStore& store) : config_(std::move(config)), store_(store)
{
}

std::uint64_t AccountContext::generation()
{
    std::lock_guard lock(mutex_);
    return generation_;
}

bool AccountContext::is_current(std::uint64_t generation)
{
    std::lock_guard lock(mutex_);
    return generation_ == generation;
}

bool AccountContext::save_if_current(std::uint64_t generation, const Stored& stored)
{
    std::lock_guard lock(mutex_);
    if (generation_ != generation)
        return false;
    save_stored_account(store_, stored);
    return true;
}

bool AccountContext::delete_if_current(std::uint64_t generation)
{
    std::lock_guard lock(mutex_);
    if (generation_ != generation)
        return false;
    delete_stored_account(store_);
    return true;
}

bool AccountContext::replace_account(std::uint64_t sign_outs, const Stored& stored)
{
    std::lock_guard lock(mutex_);
    // Only a sign-out since the sign-in began voids it; another sign-in that
    // ended in between does not (the later one wins).
    if (sign_outs_ != sign_outs)
        return false;
    save_stored_account(store_, stored);
    ++generation_;
    return true;
}

std::uint64_t AccountContext::sign_out_count()
{
    std::lock_guard lock(mutex_);
    return sign_outs_;
}

void AccountContext::sign_out()
{
    std::lock_guard lock(mutex_);
    delete_stored_account(store_);
    ++sign_outs_;
    ++generation_;
}

std::optional<AccountContext::Refresh> AccountContext::refresh(const AccountConfig& config)
{
    std::shared_ptr<Flight> flight;
    bool leader = false;
    {
        std::lock_guard lock(mutex_);
        // A flight from an older generation is not joined, since the account it read may be gone.
        // Instead a new leader starts and replaces flight_.
        if (flight_ && flight_->generation == generation_) {
            flight = flight_;
        } else {
            flight = flight_ = std::make_shared<Flight>();
            flight->generation = generation_;
            leader = true;
        }
    }
    if (!leader)
        return flight->result.get();

    // Clears flight_ only while it still points at this flight, since a newer generation's leader
    // may have replaced it. Clearing before the promise is fulfilled makes later callers start a
    // fresh refresh instead of reusing this result.
    auto finish = [&] {
        std::lock_guard lock(mutex_);
        if (flight_ == flight)
            flight_.reset();
    };
    std::optional<Refresh> result;
    try {
        if (auto stored = load_stored_account(store_)) {
            Refresh refresh{
                flight->generation, *stored,
                request_token(config, kGrantRefresh, OrderedJson{{"refresh_token", stored->refresh_token}})};
            if (refresh.token) {
                const TokenResponse& token = *refresh.token;
                Stored rotated{token.email.empty() ? stored->email : token.email, token.refresh_token, stored->name};
                save_if_current(flight->generation, rotated);
            }
            result = std::move(refresh);
        }
    } catch (...) {
        finish();
        flight->promise.set_exception(std::current_exception());
        throw;
    }
    finish();
    flight->promise.set_value(result);
    return result;
}

AccountContext& program_account()
{
    static AccountContext context(&load_account_config, system_credential_store());
    return context;
}

} // namespace vx
