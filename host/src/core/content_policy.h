#pragma once
// The content security policy of the interface's pages.
#include <span>
#include <string>

namespace merkalo {

enum class PolicyForm {
    Header,  // sent with every page, ends with frame-ancestors
    Meta,    // what index.html declares in its head: the same without frame-ancestors
};

// Directives in their fixed order; script-src carries the digests ("'sha256-...'" sources)
// of the four scripts, given as Base64 in the order demo/demo, pdf, app, image-meta.
std::string content_security_policy(std::span<const char* const> script_digests, PolicyForm form);

// The policy for the scripts embedded in this executable.
std::string embedded_content_security_policy(PolicyForm form);

}  // namespace merkalo
