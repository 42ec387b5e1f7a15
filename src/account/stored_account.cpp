/*
 * Turns the signed-in account into one compact JSON text and back, and moves that text through a
 * CredentialStore under the single entry from account_credential_entry. Loading refuses a secret
 * that is not valid UTF-8 before it parses it. Saving measures the text in UTF-16 code units and
 * skips the write when it passes kSecretLimitUtf16, so the stored entry stays as it was.
 */
#include "account/stored_account.h"

#include "util/json.h"
#include "util/unicode.h"

namespace vx {

namespace {

std::size_t utf16_length(std::string_view text)
{
    // Counts the way the UTF-16 form would: a code point above U+FFFF needs a surrogate pair, so
    // "a😀" gives 1 + 2 = 3 units while its UTF-8 form is 5 bytes. next_code_point advances pos
    // itself.
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();)
        units += next_code_point(text, pos) > 0xFFFF ? 2 : 1;
    return units;
}

} // namespace

std::string stored_to_text(const Stored& stored)
{
    // name starts as null so the key is always written, in its place after refresh_token; a
    // present name then overwrites that null.
    OrderedJson json = {{"email", stored.email}, {"refresh_token", stored.refresh_token}, {"name", nullptr}};
    if (stored.name)
        json["name"] = *stored.name;
    return dump_compact(json);
}

std::optional<Stored> parse_stored(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root || !root->is_object())
        return std::nullopt;
    auto email = root->find("email");
    auto token = root->find("refresh_token");
    if (email == root->end() || token == root->end() || !email->is_string() || !token->is_string())
        return std::nullopt;
    Stored stored;
    stored.email = email->get<std::string>();
    stored.refresh_token = token->get<std::string>();
    auto name = root->find("name");
    // A missing name leaves stored.name empty, but a name that read_optional_string refuses fails
    // the whole record.
    if (name != root->end() && !read_optional_string(&*name, stored.name))
        return std::nullopt;
    return stored;
}

CredentialEntry account_credential_entry()
{
    return {"Vornelix", "hesap"};
}

std::optional<Stored> load_stored_account(CredentialStore& store)
{
    auto secret = store.read(account_credential_entry());
    if (!secret || !is_valid_utf8(*secret))
        return std::nullopt;
    return parse_stored(*secret);
}

void save_stored_account(CredentialStore& store, const Stored& stored)
{
    std::string text = stored_to_text(stored);
    // The length is measured on the whole serialized text, escapes included, because that is the
    // text the store keeps.
    if (utf16_length(text) > kSecretLimitUtf16)
        return;
    store.write(account_credential_entry(), text);
}

void delete_stored_account(CredentialStore& store)
{
    store.remove(account_credential_entry());
}

} // namespace vx
