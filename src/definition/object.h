// The classes of the report definition's object tree.
//
// LXObject: delete, Describe, Modify and WriteSyntax. LXVisualObject adds
// Accept for the walkers. Every object of the tree comes from the shared
// library's global allocator; a failed allocation throws std::bad_alloc,
// which the constructors unwind and the entries catch.
#pragma once

#include <cstddef>

struct SyntaxContext;
class LXVisitor;

class LXObject {
public:
    virtual ~LXObject() = default;
    // Describe: the attribute text after the object's prefix; the answer
    // goes to the context's output; results as the object kind defines them.
    virtual int Describe(SyntaxContext* ctx, const char16_t* attribute) = 0;
    virtual int Modify(SyntaxContext* ctx, const char16_t* attribute) = 0;
    // Appends the object's own source syntax to the context's output.
    virtual int WriteSyntax(SyntaxContext* ctx) = 0;

    static void* operator new(size_t bytes);
    static void operator delete(void* p) noexcept;
};

class LXVisualObject : public LXObject {
public:
    virtual int Accept(LXVisitor* visitor) = 0;
};
