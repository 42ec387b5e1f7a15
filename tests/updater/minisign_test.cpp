/*
 * Tests the minisign parsing and verification against real minisign output. SigningKey makes the
 * keys and signatures. check runs the whole chain: it parses the configured public key, parses the
 * signature text, then verifies the data, and its error is prefixed with the step that failed. The
 * tests accept both signature forms of the configured key, refuse every listed alteration of
 * signature or data, read a fixed configured key with a known key id, and refuse text that is not
 * a minisign key.
 */
#include "webview/updater/minisign.h"

#include <gtest/gtest.h>

#include "updater/signing.h"

namespace vx::updater {
namespace {

using test::SigningKey;

// A view over the string's own bytes with no copy; it is valid only while text lives unchanged.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The line of a signature file with index `index` (0 to 3).
std::string line(const std::string& text, int index)
{
    // Skips index newlines and then takes the text up to the next newline, or to the end. For
    // "a\nb\nc" with index 1, start becomes 2 and the result is "b".
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

std::string with_line(const std::string& text, int index, const std::string& replacement)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = text.find('\n', start) + 1;
    // The replaced line must be followed by a newline: the text from that newline on is kept, so
    // the file's later lines and final newline survive. For "a\nb\nc\n", index 1 and "X", the
    // result is "a\nX\nc\n".
    return text.substr(0, start) + replacement + text.substr(text.find('\n', start));
}

// Both keys are made once for the whole suite, because each one costs a minisign run. check always
// configures key_, so other_ serves only as a stranger's key.
class Minisign : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        key_ = new SigningKey;
        other_ = new SigningKey;
    }
    static void TearDownTestSuite()
    {
        delete key_;
        delete other_;
    }

    // The "key: " and "parse: " prefixes tell which step refused; a verify error comes back
    // unprefixed.
    static std::expected<void, std::string> check(const std::string& signature, const std::string& data)
    {
        auto key = parse_configured_public_key(key_->configured_public_key());
        if (!key)
            return std::unexpected("key: " + key.error());
        auto parsed = parse_signature(signature);
        if (!parsed)
            return std::unexpected("parse: " + parsed.error());
        return verify_signature(*key, *parsed, bytes_of(data));
    }

    static inline SigningKey* key_ = nullptr;
    static inline SigningKey* other_ = nullptr;
    // The data starts with the ar archive magic of a .deb file, followed by 5000 bytes of 0x7f.
    // The verifier sees it only as bytes.
    const std::string data_ = std::string("!<arch>\ndebian-binary\n") + std::string(5000, '\x7f') + "end";
};

TEST_F(Minisign, AcceptsBothSignatureFormsOfTheConfiguredKey)
{
    const std::string prehashed = key_->sign(data_, SigningKey::Form::prehashed);
    const std::string legacy = key_->sign(data_, SigningKey::Form::legacy);
    // The decoded signature line begins with two algorithm bytes. "ED" marks the prehashed form
    // and "Ed" the legacy one, and parse_signature maps these to ed25519_prehashed and ed25519.
    ASSERT_TRUE(test::unbase64(line(prehashed, 1)).starts_with("ED"));
    ASSERT_TRUE(test::unbase64(line(legacy, 1)).starts_with("Ed"));
    // On failure the message calls check again, only to show its error.
    EXPECT_TRUE(check(prehashed, data_)) << check(prehashed, data_).error();
    EXPECT_TRUE(check(legacy, data_)) << check(legacy, data_).error();
    EXPECT_EQ(parse_signature(prehashed)->algorithm, SignatureAlgorithm::ed25519_prehashed);
    EXPECT_EQ(parse_signature(legacy)->algorithm, SignatureAlgorithm::ed25519);
}

TEST_F(Minisign, RefusesEverythingThatIsNotExactlyWhatWasSigned)
{
    const std::string good = key_->sign(data_);
    const std::string legacy = key_->sign(data_, SigningKey::Form::legacy);

    std::string flipped = data_;
    // Flips the lowest bit of the middle byte, so the length stays the same.
    flipped[flipped.size() / 2] ^= 0x01;

    // The key id bytes (2 to 9) of the signature line changed.
    std::string raw = test::unbase64(line(good, 1));
    // Changes the first key id byte, so the signature no longer names the configured key.
    raw[2] ^= 0x01;
    const std::string wrong_key_id = with_line(good, 1, test::base64(raw));

    std::string comment_raw = line(good, 2);
    // Appends one character to the trusted comment line. The global signature covers that comment,
    // so only the global check can catch this change.
    const std::string altered_comment = with_line(good, 2, comment_raw + "x");

    // The algorithm switched from "ED" to "Ed": the same signature no
    // longer matches the file itself.
    std::string switched_raw = test::unbase64(line(good, 1));
    switched_raw[1] = 'd';
    const std::string switched = with_line(good, 1, test::base64(switched_raw));

    std::string global_raw = test::unbase64(line(good, 3));
    // Flips a bit in the first byte of the decoded global signature line.
    global_raw[0] ^= 0x01;
    const std::string bad_global = with_line(good, 3, test::base64(global_raw));

    struct Case {
        const char* why;
        std::string signature;
        std::string data;
    };
    // Each case differs from a valid pair in exactly one way. Any step may refuse it, whether key
    // parsing, signature parsing or verifying.
    const Case cases[] = {
        {"a flipped byte in the file", good, flipped},
        {"a flipped byte in the file, legacy form", legacy, flipped},
        {"the file cut short", good, data_.substr(0, data_.size() - 1)},
        {"a wrong key id", wrong_key_id, data_},
        {"a signature by another key", other_->sign(data_), data_},
        {"a truncated signature", good.substr(0, good.size() / 2), data_},
        {"a signature line cut short", with_line(good, 1, line(good, 1).substr(0, 40)), data_},
        {"an altered trusted comment", altered_comment, data_},
        {"an altered global signature", bad_global, data_},
        {"the algorithm switched", switched, data_},
        {"an empty signature", "", data_},
        {"a public key instead of a signature", key_->public_key_file(), data_},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(check(c.signature, c.data)) << c.why;
}

TEST_F(Minisign, ReadsTheProgramsConfiguredKey)
{
    // The key built into the program: base64 of its key file.
    auto key = parse_configured_public_key(
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjNCOTk1RUY2MEYzMEMyQQpSV1FxRFBOZzc1"
        "VzU4Nks1NTB2S0FmUHhweGNrSU9XdmxYUnQvK0c5TGpKaDRoYjBjTXhidW12Ywo=");
    // The configured form is base64 of the whole public key file, as
    // SigningKey::configured_public_key makes it.
    ASSERT_TRUE(key) << key.error();
    // minisign shows the key id as little-endian hex: F3B995EF60F30C2A.
    const KeyId expected{0x2A, 0x0C, 0xF3, 0x60, 0xEF, 0x95, 0xB9, 0xF3};
    EXPECT_EQ(key->key_id, expected);
}

TEST_F(Minisign, RefusesKeysThatAreNotMinisignEd25519Keys)
{
    std::string raw = test::unbase64(line(key_->public_key_file(), 1));
    // Changes the second algorithm byte of a real public key line, so the line no longer names the
    // expected key algorithm.
    raw[1] = 'D';
    // Covers empty text, text that is not base64, and short valid base64 that is no key file.
    const char* cases[] = {"", "not base64!", "dW50cnVzdGVk"};
    for (const char* text : cases)
        EXPECT_FALSE(parse_configured_public_key(text)) << text;
    EXPECT_FALSE(parse_public_key(test::base64(raw)));
    // parse_public_key takes either the whole key file or just its base64 key line.
    EXPECT_TRUE(parse_public_key(key_->public_key_file()));
    EXPECT_TRUE(parse_public_key(line(key_->public_key_file(), 1)));
}

} // namespace
} // namespace vx::updater
