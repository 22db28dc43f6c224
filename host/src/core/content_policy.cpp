/*
 * Builds the policy as one string: the script sources are gathered first, then set between the
 * fixed directives, and the form decides only whether frame-ancestors is appended.
 */
#include "core/content_policy.h"

#include "core/asset_table.h"
#include "core/bridge_protocol.h"

namespace merkalo {

std::string content_security_policy(std::span<const char* const> script_digests, PolicyForm form) {
    std::string scripts = "'self'";
    // The digests come without prefix or quotes; abc is appended as 'sha256-abc' with a leading
    // blank that separates it from the source before.
    for (const char* digest : script_digests) scripts += std::string(" 'sha256-") + digest + "'";
    std::string policy = "default-src 'none'; font-src 'self'; script-src " + scripts +
                         "; style-src 'self'; img-src 'self' data: blob:; connect-src " +
                         std::string(bridge::ipc_scheme) + ": " + std::string(bridge::ipc_address) +
                         "; base-uri 'none'; form-action 'none'; object-src 'none'";
    // A meta element cannot carry frame-ancestors; browsers ignore it there.
    if (form == PolicyForm::Header) policy += "; frame-ancestors 'none'";
    return policy;
}

std::string embedded_content_security_policy(PolicyForm form) {
    return content_security_policy(embedded_script_digests(), form);
}

}  // namespace merkalo
