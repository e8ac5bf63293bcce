// The guarded parse every document from outside goes through: entity
// declarations stop the parser at once, so nothing is expanded and no
// external entity is ever opened; no network, no external DTD; errors are
// collected as "line N: message" instead of being printed.
#pragma once

#include <string>

typedef struct _xmlParserCtxt xmlParserCtxt;

// What the guard saw; the parser's _private points at it.
struct XmlParseGuard {
    bool entityDeclared = false;
    std::u16string reasons;
};

// Puts the guard's handlers on a new parser.
void XmlGuardParser(xmlParserCtxt* parser, XmlParseGuard* guard);
// The parse options of outside text: no network, blanks between elements
// dropped, no messages printed; entities are not substituted and no DTD is
// loaded (neither option is given).
int XmlGuardedOptions();
// Whether a parse that made its document (parsed) is good: well formed and
// no entity declared. *why gets the reasons collected (also when good: a
// namespace error leaves the document well formed), the refusal of
// entities, and for a bad parse without reasons "the document does not
// parse".
bool XmlGuardedResult(const xmlParserCtxt* parser, bool parsed, const XmlParseGuard& guard, std::u16string* why);
