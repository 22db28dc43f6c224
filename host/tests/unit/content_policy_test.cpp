/*
 * Pins the exact text of the content security policy in its two forms and checks that the digests
 * built into the program reach it. The builder is first fed made-up digests, so that order and
 * punctuation can be compared literally. The embedded variant is then compared with the real
 * digest list, and the entry page's own meta element with the builder's output for no digests.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/asset_table.h"
#include "core/content_policy.h"

namespace merkalo {
namespace {

// Made-up values: the builder puts them in as they are, so they need not be real hashes.
const char* const digests[] = {"DEMO=", "PDF=", "APP=", "META="};

TEST(ContentPolicy, DirectivesInOrderWithDigests) {
    const std::string common =
        "default-src 'none'; font-src 'self'; "
        "script-src 'self' 'sha256-DEMO=' 'sha256-PDF=' 'sha256-APP=' 'sha256-META='; "
        "style-src 'self'; img-src 'self' data: blob:; connect-src ipc: ipc://localhost; "
        "base-uri 'none'; form-action 'none'; object-src 'none'";
    // Browsers ignore frame-ancestors in a meta element, so only the header form carries it.
    EXPECT_EQ(content_security_policy(digests, PolicyForm::Header), common + "; frame-ancestors 'none'");
    EXPECT_EQ(content_security_policy(digests, PolicyForm::Meta), common);
}

TEST(ContentPolicy, EmbeddedPolicyCarriesTheFourScriptDigests) {
    auto scripts = embedded_script_digests();
    ASSERT_EQ(scripts.size(), 4u);
    std::string policy = embedded_content_security_policy(PolicyForm::Header);
    std::string expected = "script-src 'self'";
    for (const char* digest : scripts) {
        EXPECT_EQ(std::string(digest).size(), 44u) << digest;  // Base64 of 32 bytes
        expected += std::string(" 'sha256-") + digest + "'";
    }
    // The closing semicolon makes the search fail if a further source followed the last digest.
    EXPECT_NE(policy.find(expected + ";"), std::string::npos) << policy;
}

// The entry page declares the policy in its head, without frame-ancestors and without the
// digests (it cannot know them; the header adds them, and 'self' admits its scripts under both).
TEST(ContentPolicy, EntryPageDeclaresThePolicyInItsHead) {
    auto page = serve_asset("/index.html");
    ASSERT_TRUE(page);
    std::string html(page->bytes.begin(), page->bytes.end());
    std::smatch meta;
    ASSERT_TRUE(std::regex_search(
        html, meta,
        std::regex(R"re(<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)"\s*/?>)re", std::regex::icase)))
        << "index.html has no policy meta element";
    EXPECT_EQ(meta[1].str(), content_security_policy({}, PolicyForm::Meta));
}

}  // namespace
}  // namespace merkalo
