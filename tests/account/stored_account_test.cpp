#include "account/stored_account.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "account/fake_store.h"

namespace vx {
namespace {

using test::FakeStore;

TEST(StoredAccountTest, WrittenForm)
{
    EXPECT_EQ(stored_to_text({"ada@example.com", "r1", "Ada"}),
              R"({"email":"ada@example.com","refresh_token":"r1","name":"Ada"})");
    EXPECT_EQ(stored_to_text({"ada@example.com", "r1", std::nullopt}),
              R"({"email":"ada@example.com","refresh_token":"r1","name":null})");
}

TEST(StoredAccountTest, StrictReader)
{
    struct Case {
        const char* text;
        std::optional<Stored> expected;
    } cases[] = {
        {R"({"email":"a@b","refresh_token":"r","name":"Ada"})", Stored{"a@b", "r", "Ada"}},
        {R"({"email":"a@b","refresh_token":"r","name":null})", Stored{"a@b", "r", std::nullopt}},
        {R"({"email":"a@b","refresh_token":"r"})", Stored{"a@b", "r", std::nullopt}},
        {R"( {"refresh_token":"r","other":[1],"email":"a@b"} )", Stored{"a@b", "r", std::nullopt}},
        {R"({"email":"a@b"})", std::nullopt},
        {R"({"email":"a@b","refresh_token":5})", std::nullopt},
        {R"({"email":"a@b","refresh_token":"r","name":5})", std::nullopt},
        {R"({"email":"a@b","email":"c@d","refresh_token":"r"})", std::nullopt},
        {R"({"email":"a@b","refresh_token":"r"}x)", std::nullopt},
        {R"(["a@b","r"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_stored(c.text), c.expected);
    }
}

TEST(StoredAccountTest, LoadSaveDelete)
{
    FakeStore store;
    EXPECT_EQ(load_stored_account(store), std::nullopt);
    delete_stored_account(store); // nothing there: nothing happens

    // An entry without a name loads without one and is written back with null.
    store.set_secret(R"({"email":"a@b","refresh_token":"r"})");
    auto loaded = load_stored_account(store);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->name, std::nullopt);
    save_stored_account(store, *loaded);
    EXPECT_EQ(store.secret(), R"({"email":"a@b","refresh_token":"r","name":null})");

    // Unreadable entries count as no account and are replaced by the next save.
    for (const char* broken : {"garbage", R"({"email":"a@b"})", "\xff\xfe"}) {
        store.set_secret(broken);
        EXPECT_EQ(load_stored_account(store), std::nullopt);
    }
    save_stored_account(store, {"c@d", "r2", "Cy"});
    EXPECT_EQ(load_stored_account(store), (Stored{"c@d", "r2", "Cy"}));

    delete_stored_account(store);
    EXPECT_EQ(store.secret(), std::nullopt);
}

TEST(StoredAccountTest, RecordTooLongForTheStoreIsNotWritten)
{
    FakeStore store;
    save_stored_account(store, {"a@b", "r1", std::nullopt});
    // {"email":"a@b","refresh_token":"","name":null} is 46 units; the token
    // fills the rest. "ğ" is one UTF-16 unit but two UTF-8 bytes; an emoji two units.
    const std::size_t frame = 46;
    std::string fits(kSecretLimitUtf16 - frame, 'x');
    save_stored_account(store, {"a@b", fits, std::nullopt});
    EXPECT_EQ(load_stored_account(store)->refresh_token, fits);

    std::string one_over = fits + "x";
    save_stored_account(store, {"a@b", one_over, std::nullopt});
    EXPECT_EQ(load_stored_account(store)->refresh_token, fits);

    // Counted in UTF-16 units, not bytes.
    std::string turkish;
    for (std::size_t i = 0; i < kSecretLimitUtf16 - frame; ++i)
        turkish += "ğ";
    save_stored_account(store, {"a@b", turkish, std::nullopt});
    EXPECT_EQ(load_stored_account(store)->refresh_token, turkish);

    std::string emoji;
    for (std::size_t i = 0; i < (kSecretLimitUtf16 - frame) / 2 + 1; ++i)
        emoji += "\xF0\x9F\xA6\x96"; // U+1F996, a surrogate pair
    save_stored_account(store, {"a@b", emoji, std::nullopt});
    EXPECT_EQ(load_stored_account(store)->refresh_token, turkish);
}

// Against a real Secret Service (gnome-keyring on a private session bus);
// run by the ctest entry account_secret_service.
class SecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("VX_SECRET_SERVICE_TEST"))
            GTEST_SKIP() << "needs the keyring set up by run_with_keyring.sh";
    }
};

TEST_F(SecretServiceTest, KeepsOneSecretPerEntry)
{
    CredentialStore& store = system_credential_store();
    delete_stored_account(store);
    EXPECT_EQ(load_stored_account(store), std::nullopt);

    save_stored_account(store, {"ada@example.com", "r1", "Ada Ğ"});
    EXPECT_EQ(load_stored_account(store), (Stored{"ada@example.com", "r1", "Ada Ğ"}));
    EXPECT_EQ(store.read(account_credential_entry()),
              R"({"email":"ada@example.com","refresh_token":"r1","name":"Ada Ğ"})");

    save_stored_account(store, {"ada@example.com", "r2", std::nullopt});
    EXPECT_EQ(load_stored_account(store), (Stored{"ada@example.com", "r2", std::nullopt}));

    // Another entry of the same store stays apart.
    CredentialEntry other{"Vornelix", "başka"};
    EXPECT_TRUE(store.write(other, "x"));
    EXPECT_EQ(store.read(other), "x");
    EXPECT_EQ(load_stored_account(store)->refresh_token, "r2");

    delete_stored_account(store);
    EXPECT_EQ(load_stored_account(store), std::nullopt);
    EXPECT_EQ(store.read(other), "x");
    store.remove(other);
    delete_stored_account(store); // again, with no entry: nothing happens
}

// With no Secret Service on the bus: an unreachable store, never a file.
// Run by the ctest entry account_no_secret_service.
TEST(NoSecretServiceTest, ReadsNothingAndDropsWrites)
{
    if (!std::getenv("VX_NO_SECRET_SERVICE_TEST"))
        GTEST_SKIP() << "needs a session bus address that leads nowhere";
    CredentialStore& store = system_credential_store();
    EXPECT_FALSE(store.write(account_credential_entry(), "x"));
    save_stored_account(store, {"a@b", "r", std::nullopt});
    EXPECT_EQ(load_stored_account(store), std::nullopt);
    delete_stored_account(store);
}

} // namespace
} // namespace vx
