// Modify and Describe requests through their entries, answered as UTF-8.
#pragma once

#include <string>

#include "definition/describe_entry.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

// The error text, or "" when the Modify succeeded.
inline std::string Modify(LXInstance* instance, const std::u16string& request) {
    char16_t* error = ModifyInstance(instance, request.c_str());
    if (error == nullptr) return "";
    std::string text = text16::ToUtf8(error);
    shPoolFree(instance->pool, error);
    return text;
}

// The answer ("!" ends a failed request), or "<null>" without one.
inline std::string Describe(LXInstance* instance, const std::u16string& request) {
    char16_t* answer = DescribeInstance(instance, request.c_str());
    if (answer == nullptr) return "<null>";
    std::string text = text16::ToUtf8(answer);
    shPoolFree(instance->pool, answer);
    return text;
}
