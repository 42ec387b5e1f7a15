/*
 * Makes minisign key pairs and signatures on Linux by running the minisign command. Each
 * SigningKey owns a fresh temporary folder that holds its key files and that the destructor
 * removes. sign writes the bytes to a payload file in that folder, signs the file with the secret
 * key, and returns the text of the signature file.
 */
#include "updater/signing.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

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
    // Output goes to /dev/null and input comes from /dev/null, so the tool neither fills the test
    // log nor waits on a prompt. Any nonzero status becomes an exception that names the command.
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
    // -W makes the secret key without a password, so later signing runs need no input.
    run("minisign -G -W -p '" + (dir_ / "key.pub").string() + "' -s '" + (dir_ / "key.sec").string() + "'");
    public_key_ = read_all(dir_ / "key.pub");
}

SigningKey::~SigningKey()
{
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string SigningKey::sign(std::string_view bytes, Form form, std::string_view trusted_comment) const
{
    const fs::path file = dir_ / "payload";
    const fs::path sig = dir_ / "payload.minisig";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Form::legacy adds -l; otherwise minisign makes its default, prehashed form. The trusted
    // comment is quoted, so it must not contain a single quote.
    run(std::string("minisign -S ") + (form == Form::legacy ? "-l " : "") + "-s '" + (dir_ / "key.sec").string()
        + "' -m '" + file.string() + "' -x '" + sig.string() + "' -t '" + std::string(trusted_comment) + "'");
    return read_all(sig);
}

} // namespace vx::test
