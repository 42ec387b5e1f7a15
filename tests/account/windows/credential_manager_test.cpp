// The account's entry in the real Credential Manager (wine's).

#include <gtest/gtest.h>

#include <windows.h>

#include <wincred.h>

#include "account/stored_account.h"
#include "account/windows/credential_manager_store.h"

namespace vx {
namespace {

// Leaves no entry behind, before and after.
struct CleanEntry {
    CleanEntry() { delete_stored_account(system_credential_store()); }
    ~CleanEntry() { delete_stored_account(system_credential_store()); }
};

// Writes a generic credential straight through the Win32 API under the store's target, so a test
// can plant bytes that save_stored_account never produces; a failed ASSERT here only returns from
// this helper.
void write_raw_blob(std::string_view blob)
{
    std::wstring target = L"hesap.Vornelix";
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    // The field is a non-const LPBYTE, hence the casts; the view's bytes must stay alive until
    // CredWriteW returns.
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(blob.data()));
    // The same persistence the store's own entries carry, as the first test checks.
    credential.Persist = CRED_PERSIST_ENTERPRISE;
    ASSERT_TRUE(CredWriteW(&credential, 0));
}

TEST(CredentialManager, SaveLoadDeleteThroughTheGenericCredential)
{
    CleanEntry clean;
    CredentialStore& store = system_credential_store();
    EXPECT_EQ(load_stored_account(store), std::nullopt);
    delete_stored_account(store); // nothing there: nothing happens

    // Non-ASCII UTF-8 in the fields, one character outside the basic plane, so the round trip
    // exercises the UTF-8 to UTF-16 conversion both ways.
    Stored stored{"ay\xC5\x9F"
                  "e@example.com",
                  "refresh-1",
                  "\xC3\x87"
                  "a\xC4\x9F"
                  "an \xF0\x9F\x90\xA2"};
    save_stored_account(store, stored);
    EXPECT_EQ(load_stored_account(store), stored);

    // The entry as the system holds it.
    PCREDENTIALW credential = nullptr;
    // Read back with CredReadW itself, not through the store, so the stored format is checked on
    // its own.
    ASSERT_TRUE(CredReadW(L"hesap.Vornelix", CRED_TYPE_GENERIC, 0, &credential));
    EXPECT_EQ(std::wstring(credential->UserName), L"hesap");
    EXPECT_EQ(credential->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
    std::string text = stored_to_text(stored);
    // The blob equals credential_blob of the serialized text, and its byte count is even because
    // every UTF-16 unit takes two bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize),
              *credential_blob(text));
    EXPECT_EQ(credential->CredentialBlobSize % 2, 0u);
    CredFree(credential);

    // A save over an existing entry replaces it whole, clearing the optional field as well.
    Stored rotated{stored.email, "refresh-2", std::nullopt};
    save_stored_account(store, rotated);
    EXPECT_EQ(load_stored_account(store), rotated);
    delete_stored_account(store);
    EXPECT_EQ(load_stored_account(store), std::nullopt);
}

TEST(CredentialManager, SizeLimitKeepsThePreviousEntry)
{
    CleanEntry clean;
    CredentialStore& store = system_credential_store();
    Stored small{"a@b.c", "r", std::nullopt};
    save_stored_account(store, small);
    // All ASCII, so its byte size equals its UTF-16 unit count; padding the token with
    // kSecretLimitUtf16 minus that size in 't' characters lands exactly on the limit.
    std::string fits_text = stored_to_text(Stored{"a@b.c", "", std::nullopt});
    // A token that brings the text to exactly 1,280 UTF-16 units is kept;
    // one more unit is not, and the earlier entry stays.
    Stored at_limit{"a@b.c", std::string(kSecretLimitUtf16 - fits_text.size(), 't'), std::nullopt};
    ASSERT_EQ(stored_to_text(at_limit).size(), kSecretLimitUtf16);
    save_stored_account(store, at_limit);
    EXPECT_EQ(load_stored_account(store), at_limit);
    Stored over{"a@b.c", at_limit.refresh_token + "t", std::nullopt};
    save_stored_account(store, over);
    // The refused save reports nothing here; the entry at the limit is still what loads.
    EXPECT_EQ(load_stored_account(store), at_limit);
    // A character outside the basic plane counts two units.
    Stored astral{"a@b.c", std::string(kSecretLimitUtf16 - fits_text.size() - 1, 't') + "\xF0\x9F\x90\xA2",
                  std::nullopt};
    // Units are counted, not UTF-8 bytes: fits_text plus (limit minus fits minus one) 't' plus two
    // units for the four-byte character comes to the limit plus one, so the blob is refused.
    EXPECT_FALSE(credential_blob(stored_to_text(astral)));
    EXPECT_FALSE(store.write(account_credential_entry(), stored_to_text(astral)));
}

TEST(CredentialManager, SecretsThatAreNotTextReadAsNoAccount)
{
    CleanEntry clean;
    // Three bytes cannot be whole UTF-16 units; 0xD800 read little-endian is a high surrogate with
    // nothing after it; "hi" in UTF-16LE is valid text but not stored-account text.
    const std::string odd = std::string("{\0\"", 3);
    const std::string lone_surrogate = std::string("\x00\xD8", 2);
    const std::string not_json = std::string("h\0i\0", 4);
    // Each blob overwrites the same target, so every load sees only the latest one.
    for (const std::string& blob : {odd, lone_surrogate, not_json}) {
        write_raw_blob(blob);
        EXPECT_EQ(load_stored_account(system_credential_store()), std::nullopt);
    }
    // credential_text turns little-endian UTF-16 into UTF-8 and gives nullopt when a surrogate has
    // no partner.
    EXPECT_EQ(credential_text(std::string("h\0i\0", 4)), "hi");
    EXPECT_EQ(credential_text(lone_surrogate), std::nullopt);
}

} // namespace
} // namespace vx
