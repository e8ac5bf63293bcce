// What makes a served page's post trustworthy: the per-server secret, the
// HMAC-SHA256 signature of the text the server wrote into a page, and
// page ids drawn from the operating system's random bytes.
#pragma once

#include <string>
#include <string_view>

// The hexadecimal HMAC-SHA256 of the parts (joined by line feeds) under the
// server's secret: the [web] ServerSecret setting when it holds at least 16
// characters, else 32 random bytes drawn once per process. Empty when
// there is no secret.
std::string WebSignature(std::initializer_list<std::string_view> parts);

// Compares two signatures in constant time; never equal when empty.
bool SameWebSignature(const std::string& a, const std::string& b);
