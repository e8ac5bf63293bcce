// The Describe and Modify interpreters: they walk a request text, find the
// addressed object (the report word "lorvantine", an object name, a table
// column name or "#n"), and hand the attribute to that object's own Describe
// or Modify; plus the "evaluate" request.
#pragma once

#include <cstdint>
#include <string>

struct SyntaxContext;
struct GobDefinition;
struct LXInstance;
class LXLorvantine;

// What a Describe found last: the object definition and column number of
// the request that ran last (for the host's extended entry).
struct DescribeFound {
    GobDefinition* object = nullptr;
    int16_t column = 0;
};

// Runs every request of the context's token stream. 0 when every request
// succeeded; otherwise the failing request's status, and "!" ends the
// output (no line break before it).
int ExecuteDescribe(LXLorvantine* root, SyntaxContext* ctx, DescribeFound* found = nullptr);
// "evaluate" followed by ("expression", row): the display text of the
// expression at the row (1-based; 0 counts as 1; beyond the last row, the
// last). 0 answered, 1 failed.
int DescribeEvaluate(LXLorvantine* root, SyntaxContext* ctx);
// The display text of the expression text at a 1-based row (clamped as the
// "evaluate" request does), its aggregates registered and computed first;
// false when the text does not compile or the value is null.
bool EvaluateAtRow(LXInstance* instance, const char16_t* text, long long row, std::u16string* answer);

// Runs every Modify request of the context's token stream (the context's
// modify state must be set). 0 on success or when stopped early; a positive
// status on failure, with the error text "Line %d  Column %d: incorrect
// syntax." of the position where reading stopped in ctx->firstError. The
// changes of earlier requests stay.
int ExecuteModify(LXLorvantine* root, SyntaxContext* ctx);
// Stores message 93 with the token stream's line and column as the
// context's error text.
void ModifySyntaxError(SyntaxContext* ctx);
