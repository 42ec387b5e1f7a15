// Build tool: turns the page's build output into the embedded asset table
// (a C++ source with compressed files and the perfect-hash lookup data), or
// one file into a byte array. The files are compressed with brotli, or with
// zlib for the Windows build.
//
//   embed_assets assets DIST_DIR OUT.cpp [brotli|zlib]
//   embed_assets blob NAME FILE OUT.cpp

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <glib.h>
#include <zlib.h>

#include "webview/asset_hash.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Codec { brotli, zlib };

std::string compress_zlib(const std::string& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::string compress(const std::string& bytes, Codec codec)
{
    if (codec == Codec::zlib)
        return compress_zlib(bytes);
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        return {};
    out.resize(size);
    return out;
}

void write_bytes(std::ostream& out, std::string_view name, const std::string& bytes)
{
    out << "const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0)
            out << "\n   ";
        out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    }
    // A zero-length array is not allowed; an empty file still gets a byte.
    if (bytes.empty())
        out << " 0";
    out << "\n};\n";
}

std::string script_hash(const std::string& script)
{
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(script.data()), script.size());
    guint8 digest[32];
    gsize len = sizeof digest;
    g_checksum_get_digest(sum, digest, &len);
    g_checksum_free(sum);
    gchar* b64 = g_base64_encode(digest, len);
    std::string out = std::string("'sha256-") + b64 + "'";
    g_free(b64);
    return out;
}

// Rewrites `path` only when the text changed, so the build does not
// recompile an unchanged table.
int write_if_changed(const fs::path& path, const std::string& text)
{
    if (fs::exists(path) && read_file(path) == text)
        return 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "embed_assets: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int make_assets(const fs::path& dist, const fs::path& out_path, Codec codec)
{
    std::vector<std::string> keys;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (it->is_regular_file())
            keys.push_back("/" + fs::relative(it->path(), dist).generic_string());
    }
    if (ec || keys.empty()) {
        std::fprintf(stderr, "embed_assets: no page files in %s\n", dist.c_str());
        return 1;
    }
    std::sort(keys.begin(), keys.end());
    if (std::find(keys.begin(), keys.end(), "/index.html") == keys.end()) {
        std::fprintf(stderr, "embed_assets: %s has no index.html\n", dist.c_str());
        return 1;
    }
    std::vector<std::string_view> views(keys.begin(), keys.end());
    auto hash = vx::build_perfect_hash(views);
    if (!hash) {
        std::fprintf(stderr, "embed_assets: no perfect hash found\n");
        return 1;
    }

    std::ostringstream out;
    out << "// Made by embed_assets from the page's build output; do not edit.\n"
           "#include \"webview/assets.h\"\n\nnamespace vx {\nnamespace {\n\n";
    std::string hash_text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string bytes = read_file(dist / keys[i].substr(1));
        if (hash_text.empty() && keys[i].ends_with(".js"))
            hash_text = script_hash(bytes);
        std::string stored = compress(bytes, codec);
        if (stored.empty()) {
            std::fprintf(stderr, "embed_assets: cannot compress %s\n", keys[i].c_str());
            return 1;
        }
        write_bytes(out, "asset" + std::to_string(i), stored);
    }
    out << "\nconst Displacement displacements[] = {\n";
    for (const auto& d : hash->displacements)
        out << "    {" << d[0] << "u, " << d[1] << "u},\n";
    out << "};\n\nconst AssetEntry entries[] = {\n";
    for (std::uint32_t index : hash->order)
        out << "    {" << std::quoted(keys[index]) << ", asset" << index << "},\n";
    out << "};\n\n} // namespace\n\nconst AssetTable& embedded_assets()\n{\n"
           "    static const AssetTable table{"
        << hash->hash_key << "ull, displacements, entries, " << std::quoted(hash_text)
        << "};\n    return table;\n}\n\n} // namespace vx\n";
    return write_if_changed(out_path, out.str());
}

int make_blob(const std::string& name, const fs::path& file, const fs::path& out_path)
{
    if (!fs::exists(file)) {
        std::fprintf(stderr, "embed_assets: %s is missing\n", file.c_str());
        return 1;
    }
    std::ostringstream out;
    out << "// Made by embed_assets from " << file.filename().string() << "; do not edit.\n"
        << "#include <span>\n\nnamespace vx {\nnamespace {\n\n";
    write_bytes(out, "bytes", read_file(file));
    out << "\n} // namespace\n\nstd::span<const unsigned char> " << name
        << "()\n{\n    return {bytes, sizeof bytes};\n}\n\n} // namespace vx\n";
    return write_if_changed(out_path, out.str());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "assets")
        return make_assets(args[1], args[2], Codec::brotli);
    if (args.size() == 4 && args[0] == "assets" && (args[3] == "brotli" || args[3] == "zlib"))
        return make_assets(args[1], args[2], args[3] == "zlib" ? Codec::zlib : Codec::brotli);
    if (args.size() == 4 && args[0] == "blob")
        return make_blob(args[1], args[2], args[3]);
    std::fprintf(stderr, "usage: embed_assets assets DIST OUT.cpp [brotli|zlib] | blob NAME FILE OUT.cpp\n");
    return 2;
}
