// Reading a document too large to hold whole: the guarded parse of
// xml_guard.h over bytes pulled a piece at a time, each element handed over
// as it ends (its subtree complete) and, once its reader is done with it,
// freed together with its earlier siblings, so that only the open elements
// and the one at hand are ever in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

typedef struct _xmlNode xmlNode;

// The bytes of the document: the count put into buffer (at most size), 0
// at its end, -1 on a failure.
using XmlByteSource = std::function<long(char* buffer, size_t size)>;
// An element that ended: its depth (0 the root) and the line its start tag
// ends on. True when the element and its earlier siblings may be freed (the
// root is kept whatever the answer).
using XmlElementEnd = std::function<bool(const xmlNode* element, int depth, int32_t line)>;

// Parses the document to its end (also after the handler was told
// everything it wanted, so that a fault anywhere is found): xmlOk, or
// xmlFail with *why the reasons, the texts LXXML::LoadBytes gives. An
// exception the handler throws stops the parse and is thrown on from here.
int32_t XmlParseStreamed(const XmlByteSource& read, const XmlElementEnd& onEnd, std::u16string* why);
