// SyntaxContext: the state of one compile of report source text, kept on the
// stack of the compile entry and handed to every element parser. Describe
// and the syntax writers use the same record with their own output text.
#pragma once

#include <cstdint>

struct shPool;
struct shPoolOwner;
struct shLexer;
struct shHash;
struct shList;
struct LXInstance;
struct ModifyState;

// Capacity of the first-error text, terminator included.
constexpr int lxFirstErrorCapacity = 256;

struct SyntaxContext {
    shPool* pool;
    shPoolOwner* owner;  // the compile owner "lxCompile"; freed when the compile ends
    shLexer* lexer;      // the token stream over the source
    LXInstance* instance;
    char16_t firstError[lxFirstErrorCapacity];  // empty while no error
    shHash* objectNames;                       // named objects of this compile
    shList* computedFields;                    // drained by FinishCompile
    shList* deferred;                          // {holder, kind} pairs retried by FinishCompile
    char16_t* oleClientClass;                  // "OLE.CLIENT.CLASS"
    char16_t* oleClientName;                   // "OLE.CLIENT.NAME"
    int32_t registerNames;     // parsers add named objects to the definition-name hash
    int32_t bandTextsPending;  // band texts still to be compiled
    uint8_t flags;             // lxSyntaxCrosstabDynamic
    shHash* shareHash;         // shared long and string holders by source text; null: no sharing
    int32_t errorLine;         // position of the first error (0 while none)
    int32_t errorColumn;
    bool errorHasReason;       // the first error says why, not only where (ReportModifyError)
    const char16_t* element;   // the element being compiled, for error reasons ("column"); may be null

    // Output of the syntax writers and of Describe (a StrBuf's three values,
    // in the pool under the owner).
    char16_t* outText;
    int32_t outCapacity;
    int32_t outLength;

    // The Modify request's state; null outside Modify.
    ModifyState* modify;

    // Font records made so far, for sharing equal ones; null: no sharing.
    shList* fontRecords;
    // The next number MakeDefaultName tries; seeded from the tick count on
    // first use.
    uint32_t nameCounter;
    int32_t nameCounterSeeded;

    bool HasError() const { return firstError[0] != 0; }
};

constexpr uint8_t lxSyntaxCrosstabDynamic = 0x80;
