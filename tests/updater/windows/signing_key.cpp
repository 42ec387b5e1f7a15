#include "updater/signing.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vx::test {

namespace fs = std::filesystem;

namespace {

constexpr int kKeysMadeAhead = 2;
constexpr std::string_view kTrustedComment = "timestamp:1 file:update.deb";

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing: " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The keys are handed out in the order they are asked for: key1, key2.
SigningKey::SigningKey()
{
    static int made = 0;
    if (made == kKeysMadeAhead)
        throw std::runtime_error("the build made only two keys ahead");
    dir_ = fs::path(VX_SIGNATURES) / ("key" + std::to_string(++made));
    public_key_ = read_all(dir_ / "key.pub");
}

SigningKey::~SigningKey() = default;

std::string SigningKey::sign(std::string_view bytes, Form form, std::string_view trusted_comment) const
{
    if (bytes != read_all(dir_.parent_path() / "payload") || trusted_comment != kTrustedComment)
        throw std::runtime_error("the build signed no such file ahead (see make_signatures.sh)");
    return read_all(dir_ / (form == Form::legacy ? "legacy.minisig" : "prehashed.minisig"));
}

} // namespace vx::test
