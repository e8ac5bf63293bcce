/*
 * Decides from header text alone whether a request is answered and whether a post came from a page
 * served here. Allow and HostOf bring a name to one form, lower case without final dots and
 * checked by the same two tests, so Answers can compare plain strings. The listening address is
 * compared as it was given. SameOrigin keeps no state and compares whole authorities, port
 * included, where Answers ignores the port.
 */
#include "serve_hosts.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace lvcli {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool NameCharacters(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '.';
    });
}

// inet_pton takes the full four-part decimal form only, so a short form such as "127.1" counts as
// a name here.
bool IsIpv4(const std::string& host) {
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1;
}

// An address in brackets ("[::1]").
bool IsIpv6(const std::string& host) {
    if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
    in6_addr a{};
    return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &a) == 1;
}

bool IsLoopback(const std::string& host) {
    // ".localhost" is 10 characters, so the size test asks for at least one more in front:
    // "a.localhost" passes, ".localhost" does not.
    if (host == "localhost" || (host.size() > 10 && host.ends_with(".localhost"))) return true;
    if (host == "[::1]") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// "http://authority[/...]": the authority in lower case; empty when the
// text is no http address (the server speaks plain HTTP, so a page of
// another scheme is of another origin, whatever its authority).
std::string AuthorityOf(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos) return std::string();
    if (Lower(url.substr(0, colon)) != "http") return std::string();
    std::string_view rest = url.substr(colon + 3);
    const size_t end = rest.find_first_of("/?#");
    rest = rest.substr(0, end);
    if (rest.find('@') != std::string_view::npos) return std::string();
    return Lower(rest);
}

}  // namespace

bool ServeHosts::Allow(std::string_view name) {
    std::string host = Lower(name);
    while (!host.empty() && host.back() == '.') host.pop_back();
    if (!NameCharacters(host) && !IsIpv6(host)) return false;
    allowed_.push_back(host);
    return true;
}

std::string ServeHosts::HostOf(std::string_view value) {
    std::string_view host = value;
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return std::string();
        const std::string_view after = host.substr(close + 1);
        // After the bracket only nothing or ":" and digits may follow: "[::1]:8080" leaves
        // ":8080", searched from its second character.
        if (!after.empty() && (after.front() != ':' || after.find_first_not_of("0123456789", 1) != std::string_view::npos))
            return std::string();
        host = host.substr(0, close + 1);
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            // An IPv6 address without brackets ends here too: in "::1" the text after the first
            // colon holds another colon, which is no digit.
            if (host.find_first_not_of("0123456789", colon + 1) != std::string_view::npos) return std::string();
            host = host.substr(0, colon);
        }
    }
    std::string out = Lower(host);
    while (!out.empty() && out.back() == '.') out.pop_back();
    if (!NameCharacters(out) && !IsIpv6(out)) return std::string();
    return out;
}

bool ServeHosts::Answers(std::string_view hostHeader) const {
    const std::string host = HostOf(hostHeader);
    if (host.empty()) return false;
    if (host == listen_ || IsLoopback(host)) return true;
    // Listening on every address: any address (a name is never needed to
    // reach this machine by its address, and a site cannot borrow one).
    if (listen_ == "0.0.0.0" && (IsIpv4(host) || IsIpv6(host))) return true;
    return std::find(allowed_.begin(), allowed_.end(), host) != allowed_.end();
}

bool ServeHosts::SameOrigin(const char* origin, const char* referer, std::string_view hostHeader) {
    const std::string host = Lower(hostHeader);
    // A sent Origin decides alone, and Referer is not consulted even when Origin fails. An Origin
    // of "null" has no "://", so its authority is empty and cannot equal a host that is not empty.
    if (origin != nullptr) return !host.empty() && AuthorityOf(origin) == host;
    if (referer != nullptr) return !host.empty() && AuthorityOf(referer) == host;
    return true;
}

}  // namespace lvcli
