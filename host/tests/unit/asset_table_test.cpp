/*
 * Compares the interface files built into the program with their sources on disk. The manifest
 * supplies the expected paths, media types and script marks, the interface folder supplies the
 * bytes, and GLib computes the script digests a second time, apart from the code under test. The
 * build must define both MERKALO_ASSET_MANIFEST and MERKALO_UI_DIR as string paths.
 */
#include <gtest/gtest.h>
#include <glib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/asset_table.h"

namespace merkalo {
namespace {

struct ManifestEntry {
    std::string path, media_type;
    bool script;
};

// Reads one entry per line that begins with a slash and skips the rest. A third field of exactly
// "script" sets the flag; if it is absent, flag stays empty and the entry is no script. An
// unreadable manifest gives an empty list, which the size checks in the tests then report.
std::vector<ManifestEntry> manifest() {
    std::vector<ManifestEntry> entries;
    std::ifstream in(MERKALO_ASSET_MANIFEST);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '/') continue;
        std::istringstream fields(line);
        ManifestEntry e;
        std::string flag;
        fields >> e.path >> e.media_type >> flag;
        e.script = flag == "script";
        entries.push_back(e);
    }
    return entries;
}

std::vector<unsigned char> ui_file(const std::string& path) {
    std::ifstream in(std::string(MERKALO_UI_DIR) + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sha256_base64(const std::vector<unsigned char>& data) {
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, data.data(), data.size());
    guint8 digest[32];
    gsize len = sizeof digest;
    g_checksum_get_digest(sum, digest, &len);
    g_checksum_free(sum);
    gchar* b64 = g_base64_encode(digest, len);
    std::string result(b64);
    g_free(b64);
    return result;
}

TEST(AssetTable, ServesEveryFileWithItsTypeAndExactBytes) {
    auto entries = manifest();
    // The number is fixed on purpose: adding or removing a file means changing both lines. The
    // second check also notices an embedded file that the manifest lacks, which the loop below
    // could not.
    ASSERT_EQ(entries.size(), 26u);
    EXPECT_EQ(embedded_assets().size(), 26u);
    for (const auto& e : entries) {
        auto served = serve_asset(e.path);
        ASSERT_TRUE(served) << e.path;
        EXPECT_EQ(served->media_type, e.media_type) << e.path;
        EXPECT_EQ(served->bytes, ui_file(e.path)) << e.path;
    }
}

TEST(AssetTable, ScriptDigestsAreOfTheServedBytesInPolicyOrder) {
    std::vector<std::string> scripts;
    for (const auto& e : manifest())
        if (e.script) scripts.push_back(e.path);
    // Digests are matched to scripts by index below, so the order has to be settled first.
    ASSERT_EQ(scripts, (std::vector<std::string>{"/demo/demo.js", "/pdf.js", "/app.js", "/image-meta.js"}));
    auto digests = embedded_script_digests();
    ASSERT_EQ(digests.size(), 4u);
    for (std::size_t i = 0; i < scripts.size(); ++i)
        EXPECT_EQ(digests[i], sha256_base64(serve_asset(scripts[i])->bytes)) << scripts[i];
}

TEST(AssetTable, UnknownPathsServeNothing) {
    for (const char* path : {"", "/", "/index.htm", "index.html", "/../index.html", "/demo/", "/fonts/x.woff2",
                             "/INDEX.HTML", "/index.html/"})
        EXPECT_FALSE(serve_asset(path)) << path;
}

}  // namespace
}  // namespace merkalo
