// The front end's content-security policy. The stored policy is fixed: nine directives, no
// script-src, so that scripts fall under default-src. When the shell serves an HTML page it
// sends the served form: the stored policy with the page's style hashes added to style-src and
// a script-src made of default-src's sources and the page's script hashes, so that exactly the
// inline scripts the build saw may run. Pure functions; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "startup/embedded_assets.h"

namespace tamrel {

// The host forms are those under which the web view exposes the schemes `ipc`, `asset` and
// `tamrel-asset` (their HTTP form, and the HTTPS form of the application's own scheme).
inline constexpr std::string_view kStoredContentSecurityPolicy =
    "default-src 'self'; base-uri 'none'; object-src 'none'; frame-src 'none'; "
    "connect-src 'self' ipc: http://ipc.localhost; "
    "img-src 'self' blob: asset: http://asset.localhost tamrel-asset: http://tamrel-asset.localhost "
    "https://tamrel-asset.localhost data:; "
    "media-src 'self' blob: tamrel-asset: http://tamrel-asset.localhost https://tamrel-asset.localhost; "
    "style-src 'self' 'unsafe-inline'; font-src 'self' data:";

std::string served_content_security_policy(std::string_view stored_policy,
                                           std::span<const ContentSecurityHash> hashes);

}  // namespace tamrel
