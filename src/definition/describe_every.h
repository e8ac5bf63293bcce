// Describe of every attribute a report lists: the report's own attributes,
// its groups' band attributes, every attribute of every graphic object and
// the attributes a rich-text input field keeps in its written form (its
// name, width, alignment, format, visible, tab sequence, expression and the
// rich-text flags). Two compiles of the same report answer alike;
// the round-trip checks compare these answers.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct LXInstance;

// The requests with their answers ("!" for a request that failed), in a
// fixed order: report attributes, group attributes, then the objects band by
// band (each object named by its band and its place in the band's list).
std::vector<std::pair<std::u16string, std::u16string>> DescribeEveryAttribute(LXInstance* instance);

// The first request whose answers differ between two reports (empty when
// they all agree). Memory use (storage, storagefull) is not compared, and
// the names the engine makes up for unnamed objects ("obj_" and a number
// that counts up across compiles) compare as one.
std::u16string FirstDifferentAnswer(const std::vector<std::pair<std::u16string, std::u16string>>& a,
                                    const std::vector<std::pair<std::u16string, std::u16string>>& b);
