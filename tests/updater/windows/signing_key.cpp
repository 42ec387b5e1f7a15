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

// The keys are handed out in turns, key1, key2, key1, ...: a suite that
// asks for two gets two different ones.
SigningKey::SigningKey()
{
    static int made = 0;
    dir_ = fs::path(VX_SIGNATURES) / ("key" + std::to_string(made++ % kKeysMadeAhead + 1));
    public_key_ = read_all(dir_ / "key.pub");
}

SigningKey::~SigningKey() = default;

// The signature the build made of the signed file with these bytes.
std::string SigningKey::sign(std::string_view bytes, Form form, std::string_view trusted_comment) const
{
    if (trusted_comment != kTrustedComment)
        throw std::runtime_error("the build signed with no such trusted comment (see make_signatures.sh)");
    for (const auto& file : fs::directory_iterator(dir_.parent_path() / "files")) {
        if (read_all(file.path()) == bytes) {
            const std::string name = file.path().filename().string();
            return read_all(dir_ / (name + (form == Form::legacy ? ".legacy.minisig" : ".prehashed.minisig")));
        }
    }
    throw std::runtime_error("the build signed no such file ahead (see make_signatures.sh)");
}

} // namespace vx::test
