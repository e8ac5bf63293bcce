/*
 * Builds a page's Content-Security-Policy value from a nonce and a set of handler digests. One
 * scanner, Walk, serves both entry points that take markup: MarkPageScripts also copies the text
 * with nonces put in, while GatherPageHandlers only adds digests. Both write into the caller's
 * WebPagePolicy, so the nonce has to be set before marking, and PolicyHeader has to come after the
 * markup has been walked, or its header lacks the digests.
 */
#include "host/web_page_policy.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>

#include "platform/shr/text16.h"

namespace {

std::string Base64(const unsigned char* bytes, size_t length) {
    // Base64 gives 4 characters for each 3 bytes begun, and EVP_EncodeBlock also writes a closing
    // NUL, hence the extra 1. For 16 bytes that is 4 * 6 + 1 = 25, cut to 24 by the resize.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, int(length));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// SHA-256, fetched once: a page digests each of its handlers.
class Sha256 {
public:
    Sha256() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) {}
    ~Sha256() {
        EVP_MD_CTX_free(ctx_);
        EVP_MD_free(md_);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    std::string Digest(std::string_view text) {
        unsigned char hash[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // The init call starts the context afresh, so one context serves text after text.
        if (md_ == nullptr || ctx_ == nullptr || EVP_DigestInit_ex2(ctx_, md_, nullptr) != 1 ||
            EVP_DigestUpdate(ctx_, text.data(), text.size()) != 1 || EVP_DigestFinal_ex(ctx_, hash, &length) != 1)
            return std::string();
        return "sha256-" + Base64(hash, length);
    }

private:
    EVP_MD* md_;
    EVP_MD_CTX* ctx_;
};

std::string Digest(std::string_view text) {
    // A context holds the state of a digest in progress, so each thread keeps its own and no lock
    // is needed.
    thread_local Sha256 sha;
    return sha.Digest(text);
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

void AppendUtf8(std::string* out, unsigned long c) {
    // NUL, surrogates and values past Unicode's end become U+FFFD. A number too large for strtoul
    // arrives as ULONG_MAX and ends here too.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    std::u16string units;
    if (c < 0x10000) {
        units.push_back(char16_t(c));
    } else {
        // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D
        // and lower ten bits 0x200 give 0xDE00.
        c -= 0x10000;
        units.push_back(char16_t(0xD800 + (c >> 10)));
        units.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
    *out += text16::ToUtf8(units);
}

// An attribute value as the browser reads it: its character references
// replaced (those the page writers use and numeric ones).
std::string Decoded(std::string_view v) {
    static const struct {
        const char* name;
        unsigned long code;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t semi = v[i] == '&' ? v.find(';', i) : std::string_view::npos;
        // A semicolon more than 10 places on is not taken as the end of a reference, so a bare "&"
        // in script text stays as it is.
        if (semi == std::string_view::npos || semi - i > 10) {
            out.push_back(v[i]);
            continue;
        }
        const std::string_view ref = v.substr(i + 1, semi - i - 1);
        bool done = false;
        if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            const std::string digits(ref.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long c = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The digits must be used up to the last one: "&#39;" and "&#x27;" both give an
            // apostrophe, while "&#3z;" stays literal.
            if (!digits.empty() && end != nullptr && *end == 0) {
                AppendUtf8(&out, c);
                done = true;
            }
        } else {
            for (const auto& n : kNamed) {
                if (ref != n.name) continue;
                AppendUtf8(&out, n.code);
                done = true;
                break;
            }
        }
        // Jumping to the semicolon keeps decoding to a single pass: "&amp;lt;" becomes "&lt;", not
        // "<".
        if (done)
            i = semi;
        else
            out.push_back(v[i]);
    }
    return out;
}

bool IsHandler(std::string_view name) {
    // Takes "onclick" or "ONLOAD", but not a bare "on" or a name with a digit or hyphen.
    if (name.size() < 3 || !StartsNoCase(name, "on")) return false;
    for (char c : name)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == ':' || c == '_';
}

// Walks markup's tags: gathers the digests of its handler texts and, with
// out, copies it with each script element marked with the nonce.
void Walk(std::string_view m, const std::string& nonce, std::set<std::string>* hashes, std::string* out) {
    auto copy = [&](size_t from, size_t to) {
        if (out != nullptr && to > from) out->append(m.substr(from, to - from));
    };
    size_t i = 0;
    while (i < m.size()) {
        const size_t lt = m.find('<', i);
        if (lt == std::string_view::npos) {
            copy(i, m.size());
            return;
        }
        copy(i, lt);
        if (m.substr(lt, 4) == "<!--") {
            // A comment is copied whole, so tags inside it are neither marked nor digested; an
            // unclosed one takes the rest of the markup.
            const size_t end = m.find("-->", lt + 4);
            const size_t stop = end == std::string_view::npos ? m.size() : end + 3;
            copy(lt, stop);
            i = stop;
            continue;
        }
        if (lt + 1 >= m.size() || !std::isalpha(static_cast<unsigned char>(m[lt + 1]))) {
            // An end tag, a declaration or a "<" of text.
            const size_t gt = lt + 1 < m.size() && (m[lt + 1] == '/' || m[lt + 1] == '!' || m[lt + 1] == '?')
                                  ? m.find('>', lt)
                                  : lt;
            const size_t stop = gt == std::string_view::npos ? m.size() : gt + 1;
            copy(lt, stop);
            i = stop;
            continue;
        }
        size_t j = lt + 1;
        while (j < m.size() && IsNameCharacter(m[j])) ++j;
        const std::string_view tag = m.substr(lt + 1, j - lt - 1);
        // The attributes, to the tag's end.
        while (j < m.size() && m[j] != '>') {
            if (std::isspace(static_cast<unsigned char>(m[j])) || m[j] == '/') {
                ++j;
                continue;
            }
            const size_t nameStart = j;
            while (j < m.size() && !std::isspace(static_cast<unsigned char>(m[j])) && m[j] != '=' && m[j] != '>' &&
                   m[j] != '/')
                ++j;
            const std::string_view name = m.substr(nameStart, j - nameStart);
            while (j < m.size() && std::isspace(static_cast<unsigned char>(m[j]))) ++j;
            // An attribute without a value has nothing to digest. If the name is empty, the
            // character here is "=", and stepping over it keeps the loop moving.
            if (j >= m.size() || m[j] != '=') continue;
            ++j;
            while (j < m.size() && std::isspace(static_cast<unsigned char>(m[j]))) ++j;
            std::string_view value;
            if (j < m.size() && (m[j] == '"' || m[j] == '\'')) {
                // Only the same quote closes the value, so a ">" or the other quote inside it does
                // not end the tag.
                const size_t close = m.find(m[j], j + 1);
                const size_t stop = close == std::string_view::npos ? m.size() : close;
                value = m.substr(j + 1, stop - j - 1);
                j = stop == m.size() ? stop : stop + 1;
            } else {
                const size_t start = j;
                while (j < m.size() && !std::isspace(static_cast<unsigned char>(m[j])) && m[j] != '>') ++j;
                value = m.substr(start, j - start);
            }
            if (IsHandler(name)) {
                // The digest must be of the decoded text, because the browser hashes the value
                // after replacing references: a(&quot;x&quot;) is digested as a("x").
                hashes->insert(Digest(Decoded(value)));
            } else if (SameNoCase(name, "href") || SameNoCase(name, "src") || SameNoCase(name, "action")) {
                const std::string address = Decoded(value);
                // The digest covers the whole address, prefix included.
                if (StartsNoCase(address, "javascript:")) hashes->insert(Digest(address));
            }
        }
        const size_t gt = j;  // the tag's ">", or the end
        const bool script = SameNoCase(tag, "script");
        if (out != nullptr) {
            // The nonce goes in before the tag's ">" or "/>": <script src="a.js"> becomes <script
            // src="a.js" nonce="...">.
            size_t mark = gt;
            if (mark > lt && m[mark - 1] == '/') --mark;
            copy(lt, mark);
            if (script && !nonce.empty()) *out += " nonce=\"" + nonce + "\"";
            copy(mark, gt < m.size() ? gt + 1 : m.size());
        }
        i = gt < m.size() ? gt + 1 : m.size();
        if (script || SameNoCase(tag, "style")) {
            // Raw text to the element's end tag.
            const std::string endTag = script ? "</script" : "</style";
            // Script and style content is skipped as text, so a "<b onclick=...>" in a script's
            // string is not read as a tag. The search stops on the end tag itself, which the outer
            // loop then copies.
            size_t end = i;
            while (end < m.size() && !StartsNoCase(m.substr(end), endTag)) {
                end = m.find('<', end + 1);
                if (end == std::string_view::npos) end = m.size();
            }
            copy(i, end);
            i = end;
        }
    }
}

}  // namespace

std::string NewPolicyNonce() {
    unsigned char bytes[16];
    // With an empty nonce PolicyHeader leaves out script-src, so a failure here stops the page's
    // scripts.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
    return Base64(bytes, sizeof bytes);
}

std::string MarkPageScripts(std::string_view markup, WebPagePolicy* policy) {
    std::string out;
    // A mark with a 24-character nonce adds 33 characters, so the spare 1024 hold 31 of them
    // before the string must grow.
    out.reserve(markup.size() + 1024);
    Walk(markup, policy->nonce, &policy->hashes, &out);
    return out;
}

void GatherPageHandlers(std::string_view markup, WebPagePolicy* policy) {
    // Without an output the nonce is never used, so an empty one will do.
    Walk(markup, std::string(), &policy->hashes, nullptr);
}

std::string PolicyHeader(const WebPagePolicy& policy) {
    std::string script;
    // Without a nonce the digests are ignored as well, and default-src 'none' governs scripts.
    if (!policy.nonce.empty()) {
        script = "script-src 'self' 'nonce-" + policy.nonce + "'";
        if (!policy.hashes.empty()) {
            // Browsers apply digests to handler attributes only when this keyword is present.
            script += " 'unsafe-hashes'";
            for (const std::string& hash : policy.hashes) script += " '" + hash + "'";
        }
        script += "; ";
    }
    // Styles and images of the page itself; nothing from elsewhere, and no
    // page of another site may frame it.
    return "default-src 'none'; " + script +
           "style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'; frame-src 'self'; "
           "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
}
