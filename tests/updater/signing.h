#pragma once
// Key pairs and signatures made by Debian's minisign for the updater's
// tests: on Linux made when asked, in a temporary folder that lives as long
// as the key; under wine, where minisign does not run, made by the build
// ahead of the tests (updater/windows/make_signatures.sh).

#include <filesystem>
#include <string>
#include <string_view>

namespace vx::test {

class SigningKey {
public:
    SigningKey(); // a fresh key pair without a password
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The public key file's text, and the form the configuration holds it
    // in (base64 of the file).
    const std::string& public_key_file() const { return public_key_; }
    std::string configured_public_key() const;

    enum class Form { prehashed, legacy };
    // The .minisig text of `bytes`.
    std::string sign(std::string_view bytes, Form form = Form::prehashed,
                     std::string_view trusted_comment = "timestamp:1 file:update.deb") const;

private:
    std::filesystem::path dir_;
    std::string public_key_;
};

std::string base64(std::string_view bytes);
std::string unbase64(std::string_view text);

} // namespace vx::test
