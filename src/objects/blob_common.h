// What the table blob and ink picture objects share: the blob column check,
// their table and key clause texts (read, changed, described and written
// the same way) and the record's entry in its column's descriptor.
#pragma once

#include <cstdint>

struct AttrExpr;
struct GobDefinition;
class LXGob;
struct LXInstance;
struct SyntaxContext;

// Reads the string of table or keyclause into *slot (a pool text); a key
// clause must have the form blob_key.h accepts. 0, or 1 with *slot unchanged.
int ReadBlobText(SyntaxContext* ctx, char16_t** slot, bool keyClause);
// Modify of table or keyclause: the old text is freed when the new one is
// taken. 0, or 1.
int ReplaceBlobText(SyntaxContext* ctx, char16_t** slot, bool keyClause);
// Describe: the text escaped for syntax ("?" for null).
void DescribeBlobText(SyntaxContext* ctx, const char16_t* text);
// Writes name="escaped text" and a blank.
void WriteBlobText(SyntaxContext* ctx, const char16_t* name, const char16_t* text);
// Writes what both blob kinds start their element with: the element word,
// the common attributes, the blob column, geometry, border, table and key
// clause.
void WriteBlobHead(SyntaxContext* ctx, LXGob* gob, const char16_t* element, int16_t column, AttrExpr* border,
                   const char16_t* table, const char16_t* keyClause);
// The parsed record becomes the object of its column; false (with the parse
// failing) when the column is no blob column of the instance's table.
bool AttachBlobColumn(LXInstance* instance, int32_t column, GobDefinition* record);
// Frees the two texts to the pool.
void FreeBlobTexts(SyntaxContext* ctx, char16_t** table, char16_t** keyClause);
