#include "updater/signing.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <sodium.h>

namespace vx::test {

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void run(const std::string& command)
{
    if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

} // namespace

SigningKey::SigningKey()
{
    char pattern[] = "/tmp/vx-signing-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    run("minisign -G -W -p '" + (dir_ / "key.pub").string() + "' -s '" + (dir_ / "key.sec").string() + "'");
    public_key_ = read_all(dir_ / "key.pub");
}

SigningKey::~SigningKey()
{
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string SigningKey::configured_public_key() const
{
    return base64(public_key_);
}

std::string SigningKey::sign(std::string_view bytes, Form form, std::string_view trusted_comment) const
{
    const fs::path file = dir_ / "payload";
    const fs::path sig = dir_ / "payload.minisig";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    run(std::string("minisign -S ") + (form == Form::legacy ? "-l " : "") + "-s '" + (dir_ / "key.sec").string()
        + "' -m '" + file.string() + "' -x '" + sig.string() + "' -t '" + std::string(trusted_comment) + "'");
    return read_all(sig);
}

std::string base64(std::string_view bytes)
{
    if (sodium_init() < 0)
        throw std::runtime_error("sodium_init failed");
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

std::string unbase64(std::string_view text)
{
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        throw std::runtime_error("not base64");
    out.resize(length);
    return out;
}

} // namespace vx::test
