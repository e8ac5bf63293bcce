/*
 * Turns a report into a flat, ordered list of request and answer pairs, and compares two such
 * lists. DescribeEveryAttribute passes one vector through DescribeReport and then DescribeObjects,
 * each of which appends to it; report and group requests come first, then the objects of the
 * bands, then the rich-text fields. FirstDifferentAnswer matches two lists by position rather than
 * by name, so a change to the order of the walk or to the numbering of the places changes what it
 * reports.
 */
#include "definition/describe_every.h"

#include <memory>
#include <string>
#include <string_view>

#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/report_syntax.h"
#include "definition/richtext_settings.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"

namespace {

using Answers = std::vector<std::pair<std::u16string, std::u16string>>;

// Splits a list answer at TABs and line ends.
std::vector<std::u16string> Names(std::u16string_view list) {
    std::vector<std::u16string> names;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        // The loop runs one step past the last character so that the end of the text closes the
        // final name too. Empty pieces are dropped: "a", TAB, TAB, "b" gives just "a" and "b", and
        // CR LF leaves no empty name.
        if (i == list.size() || list[i] == u'\t' || list[i] == u'\n' || list[i] == u'\r') {
            if (i > start) {
                names.emplace_back(list.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return names;
}

void DescribeReport(LXInstance* instance, Answers* out) {
    int result = 1;
    std::u16string list = DescribeReportAttribute(instance, u"attributes", &result);
    std::vector<std::u16string> names = Names(list);
    static const char16_t* const kGroupAttributes[] = {
        u"header.color", u"header.height", u"header.height.autosize", u"header.pointer", u"header.suppress",
        u"trailer.color", u"trailer.height", u"trailer.height.autosize", u"trailer.pointer",
    };
    // Groups count from 1 in list order, and the number goes in after the first dot: for the
    // second group "header.height.autosize" becomes "header.2.height.autosize".
    int group = 1;
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next, ++group) {
        std::string digits = std::to_string(group);
        std::u16string n(digits.begin(), digits.end());
        for (const char16_t* attribute : kGroupAttributes) {
            std::u16string_view a(attribute);
            size_t dot = a.find(u'.');
            names.push_back(std::u16string(a.substr(0, dot)) + u"." + n + std::u16string(a.substr(dot)));
        }
    }
    for (const std::u16string& name : names) {
        // The list was fetched above to get the names, so that same text is stored instead of
        // asking a second time.
        if (name == u"attributes") {
            out->emplace_back(name, list);
            continue;
        }
        std::u16string answer = DescribeReportAttribute(instance, name.c_str(), &result);
        out->emplace_back(name, result == 0 ? answer : u"!");
    }
}

// The answer, or "!" when the object did not answer.
std::u16string DescribeObject(LXInstance* instance, LXGob* gob, const char16_t* attribute) {
    // Starts as a failure, so a call that leaves it untouched also yields "!".
    int result = 1;
    std::u16string answer = DescribeObjectAttribute(instance, gob, attribute, &result);
    return result == 0 ? answer : u"!";
}

// The attributes a rich-text input field keeps in its written form; the
// style uses no others (its fields are placed and drawn by the rich text),
// so the others are not written back and not compared.
const char16_t* const kColumnFieldAttributes[] = {
    u"name", u"id", u"width", u"alignment", u"format", u"visible", u"tabsequence", u"lineremove",
    u"multiline", u"width.autosize", nullptr,
};
const char16_t* const kComputeFieldAttributes[] = {
    u"name", u"lineremove", u"multiline", u"width.autosize", u"width", u"alignment",
    u"format", u"expression", u"visible", nullptr,
};

// The table ends with a null pointer, which is what stops the walk; an array passed here without
// one would be read past its end. Names must match exactly, case included.
bool Listed(const char16_t* const* only, std::u16string_view name) {
    for (; *only != nullptr; ++only) {
        if (name == *only) return true;
    }
    return false;
}

// Every attribute each object lists, or only those of `only` when given.
void DescribeObjects(LXInstance* instance, std::u16string_view place, GobDefinition* first, Answers* out,
                     const char16_t* const* only = nullptr) {
    int index = 0;
    // The index is the place in the linked list, from 0, and it advances for a definition without
    // an object as well, so the entries after it keep their numbers.
    for (GobDefinition* r = first; r != nullptr; r = r->next, ++index) {
        std::string digits = std::to_string(index);
        std::u16string prefix = std::u16string(place) + u"[" + std::u16string(digits.begin(), digits.end()) + u"].";
        // The object is a temporary wrapper around the definition, released at the end of each
        // turn of the loop.
        std::unique_ptr<LXGob> gob(NewGobForDefinition(instance, r));
        // Without an object nothing can be asked, so a single "kind" entry holds the place. It
        // carries only the last decimal digit of the kind: 12 is written as "2".
        if (gob == nullptr) {
            out->emplace_back(prefix + u"kind", std::u16string(1, char16_t(u'0' + r->kind % 10)));
            continue;
        }
        std::u16string list = DescribeObject(instance, gob.get(), u"attributes");
        // The full list is recorded even when only a few of its names are asked for below, so a
        // difference in what an object lists still shows up in a comparison.
        out->emplace_back(prefix + u"attributes", list);
        for (const std::u16string& name : Names(list)) {
            if (only != nullptr && !Listed(only, name)) continue;
            out->emplace_back(prefix + name, DescribeObject(instance, gob.get(), name.c_str()));
        }
    }
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> DescribeEveryAttribute(LXInstance* instance) {
    Answers out;
    if (instance == nullptr || instance->root == nullptr) {
        return out;
    }
    DescribeReport(instance, &out);
    struct Band {
        const char16_t* place;
        const BandDefinition* band;
    };
    std::vector<Band> bands = {{u"background", instance->backgroundBand}};
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        bands.push_back({u"header", b});
    }
    bands.push_back({u"summary", instance->summaryBand});
    bands.push_back({u"footer", instance->footerBand});
    bands.push_back({u"detail", instance->detailBand});
    bands.push_back({u"foreground", instance->foregroundBand});
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        bands.push_back({u"group.header", g->header});
        bands.push_back({u"group.trailer", g->trailer});
    }
    int n = 0;
    // The number runs on over all bands and counts a null band too. With one header band and one
    // group the places are background0, header1, summary2, footer3, detail4, foreground5,
    // group.header6 and group.trailer7; a missing summary leaves footer3 as it is.
    for (const Band& b : bands) {
        std::string digits = std::to_string(n++);
        std::u16string place = std::u16string(b.place) + std::u16string(digits.begin(), digits.end());
        if (b.band != nullptr) {
            DescribeObjects(instance, place, b.band->firstGob, &out);
        }
    }
    if (const RichTextSettings* rt = instance->richText) {
        DescribeObjects(instance, u"richtext.column", rt->firstColumnField, &out, kColumnFieldAttributes);
        DescribeObjects(instance, u"richtext.compute", rt->firstComputeField, &out, kComputeFieldAttributes);
    }
    return out;
}

namespace {

// "obj_" and digits become "obj_#".
std::u16string WithoutMadeUpNumbers(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // At least one digit must follow: "obj_12" becomes "obj_#", while "obj_x" stays. The match
        // may start inside a longer word, so "myobj_3" becomes "myobj_#".
        if (text.substr(i, 4) == u"obj_" && i + 4 < text.size() && text[i + 4] >= u'0' && text[i + 4] <= u'9') {
            out += u"obj_#";
            i += 4;
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
                ++i;
            }
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

// Compares the whole request name, so an entry with an object prefix in front of it is still
// compared.
bool MemoryUse(std::u16string_view request) {
    return request == u"storage" || request == u"storagefull";
}

}  // namespace

std::u16string FirstDifferentAnswer(const std::vector<std::pair<std::u16string, std::u16string>>& a,
                                    const std::vector<std::pair<std::u16string, std::u16string>>& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Names are checked before answers: once they differ, the two lists are out of step and
        // the later pairs no longer belong together.
        if (a[i].first != b[i].first) {
            return a[i].first;
        }
        if (MemoryUse(a[i].first)) {
            continue;
        }
        if (WithoutMadeUpNumbers(a[i].second) != WithoutMadeUpNumbers(b[i].second)) {
            return a[i].first;
        }
    }
    // All shared positions agree here, so the first extra entry of the longer list is the
    // difference. With 5 and 7 entries n is 5, and the name at index 5 of the longer list is
    // returned.
    if (a.size() != b.size()) {
        return a.size() > n ? a[n].first : b[n].first;
    }
    return {};
}
