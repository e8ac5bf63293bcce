// The content security policy of a served page: the page runs its own
// scripts and nothing else. Its script elements carry a number drawn for
// the page (a nonce), and the event-handler attributes and javascript:
// addresses of its markup (and of the report markup its browser makes from
// the page's style sheet) are allowed by the digests of their texts; styles
// and images come from the page and its server only, and no other site may
// frame it.
#pragma once

#include <set>
#include <string>
#include <string_view>

struct WebPagePolicy {
    std::string nonce;             // empty: the page runs no script
    std::set<std::string> hashes;  // "sha256-..." of each handler text
};

// A nonce of 128 random bits in base64; empty when the system has no random
// bytes to give.
std::string NewPolicyNonce();

// The markup with every script element marked with the policy's nonce; the
// texts of its event handlers and javascript: addresses go into the
// policy's digests.
std::string MarkPageScripts(std::string_view markup, WebPagePolicy* policy);

// The handler texts of markup the browser makes (not served as it is) go
// into the policy's digests.
void GatherPageHandlers(std::string_view markup, WebPagePolicy* policy);

// The Content-Security-Policy header's value for a page of the policy; with
// an empty policy, the one of an answer that runs nothing.
std::string PolicyHeader(const WebPagePolicy& policy);
