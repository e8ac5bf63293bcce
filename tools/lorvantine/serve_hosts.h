// The sites the web host answers: a request's Host must name the listening
// address, a loopback name or a name the user allowed (serve --allow-host),
// so that a page of another site whose name was made to point at this
// machine (DNS rebinding) is not answered; and a post from a browser must
// come from a page of the same origin (its Origin, else its Referer), so
// that another site's page cannot post a form here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lvcli {

class ServeHosts {
public:
    // listen: the listening address as given ("127.0.0.1", "0.0.0.0").
    explicit ServeHosts(std::string listen) : listen_(std::move(listen)) {}

    // A name for --allow-host: false when it is no host name (letters,
    // digits, "-" and "." only, or an address in brackets).
    bool Allow(std::string_view name);

    // The host part of a Host header value ("name", "name:port",
    // "[v6]:port"), lower case and without a final "."; empty when the
    // value does not read as one.
    static std::string HostOf(std::string_view hostHeader);

    // True when a request with this Host header is answered.
    bool Answers(std::string_view hostHeader) const;

    // True when a post with these Origin and Referer headers (null: not
    // sent) comes from a page of the origin its Host header names (scheme
    // http, that host and port), or from a client that sends neither (not
    // a browser's page).
    static bool SameOrigin(const char* origin, const char* referer, std::string_view hostHeader);

private:
    std::string listen_;
    std::vector<std::string> allowed_;
};

}  // namespace lvcli
