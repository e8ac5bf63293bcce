// The objects that show a blob column of the report's table for every row:
// the table blob (kind 8, element "tableblob"), a document of an OLE server
// class, and the ink picture (kind 15, element "inkpic"), a background
// picture with tablet ink drawn over it. Both name the database table and
// the key clause that select a row's blob. OLE servers and ink controls do
// not exist on this platform: the blob's bytes are kept, retrieved and
// written back unchanged (blob_io.h); a table blob cell shows what its
// stored object cached for that purpose, through the OLE layer's painter
// (TableBlobPainter), and an ink picture its frame with the strokes of its
// stored ink (InkCellPainter).
#pragma once

#include <string>
#include <vector>

#include <cstdint>
#include <string_view>

#include "objects/gob.h"
#include "platform/win/types.h"

struct TableBlobDefinition : GobDefinition {
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    char16_t* table;      // the database table of the blob
    char16_t* keyClause;  // selects the row's blob (see BlobKeyClause)
    AttrExpr* templateValue;  // string: a document used for new objects
    AttrExpr* oleClass;       // string
    AttrExpr* clientName;     // string
    AttrExpr* border;
    int16_t column;  // the blob column (from 1)
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

struct InkPicDefinition : GobDefinition {
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    char16_t* table;
    char16_t* keyClause;
    AttrExpr* backImage;  // string: the background picture
    AttrExpr* border;
    int16_t column;
    int32_t autoErase;
    int32_t backColor;
    int16_t collectionMode;
    int16_t editMode;
    int32_t dynamicRendering;
    int32_t enabled;
    int32_t eraserWidth;
    int32_t highContrastInk;
    int32_t inkEnabled;
    int32_t marginX;
    int32_t marginY;
    AttrExpr* inkPointer;  // the ink control's pointer
    int16_t eraserMode;
    int16_t pictureSizeMode;
    int32_t antialiased;
    int32_t ignorePressure;
    int32_t inkColor;
    int32_t inkHeight;
    int32_t inkWidth;
    int16_t penTip;
    int16_t transparency;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// The element parsers: the lexer stands after "tableblob(" or "inkpic(".
// 0 with the linked record (when out is given), or 1.
int ParseTableBlobElement(SyntaxContext* ctx, GobDefinition** out);
int ParseInkPicElement(SyntaxContext* ctx, GobDefinition** out);

// True when the column (from 1) of the instance's table holds blobs or OLE
// objects.
bool IsBlobColumn(LXInstance* instance, int32_t column);
// The table name and key clause of a blob object record (either kind); null
// texts for other kinds.
void BlobObjectTexts(const GobDefinition* record, const char16_t** table, const char16_t** keyClause);

// What the OLE layer lends the painter: drawing the object held by the
// blob of a row (0-based) of a table blob column into its rectangle; false
// when nothing was drawn (no blob, or bytes that hold no object).
using TableBlobPainter = bool (*)(LXInstance* instance, TableBlobDefinition* record, int32_t row, const RECT& rc,
                                  HDC dc);
void InstallTableBlobPainter(TableBlobPainter painter);
// The painter's call: false without the OLE layer or when nothing was drawn.
bool PaintTableBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, const RECT& rc, HDC dc);

// Opening the object of a table blob cell (row 0-based) with its open verb:
// 0 when the object ran it; else the OLE layer's code (a new object of a
// class that is not registered -6077, an unknown class name -4101, a stored
// object whose server is not here -4110, ...); -5 when the cell holds no
// object or there is no OLE layer.
using TableBlobOpener = int32_t (*)(LXInstance* instance, TableBlobDefinition* record, int32_t row, int32_t verb);
void InstallTableBlobOpener(TableBlobOpener opener);
int32_t OpenTableBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, int32_t verb);

// The same for an ink picture: the ink the row (0-based) stores drawn from
// its strokes into the cell's rectangle; false when nothing was drawn.
using InkCellPainter = bool (*)(LXInstance* instance, InkPicDefinition* record, int32_t row, const RECT& rc, HDC dc);
void InstallInkCellPainter(InkCellPainter painter);
bool PaintInkCell(LXInstance* instance, InkPicDefinition* record, int32_t row, const RECT& rc, HDC dc);

class LXTableBlobGob final : public LXGob {
public:
    LXTableBlobGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int16_t GetBorder() override { return 0; }
    void InvalidateGeometry() override { InvalidateGobGeometry(Slots()); }

    TableBlobDefinition* record() const { return static_cast<TableBlobDefinition*>(definition); }
};

class LXInkPicGob final : public LXGob {
public:
    LXInkPicGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int16_t GetBorder() override { return 0; }
    void InvalidateGeometry() override { InvalidateGobGeometry(Slots()); }

    InkPicDefinition* record() const { return static_cast<InkPicDefinition*>(definition); }
};

// Resets the ink of an ink picture's cells: the row's item (row from 1; 0
// or less: every row of the primary buffer) gets empty data, which marks
// the item and its row modified, and the report window is repainted. 1 when
// some cell was reset; -1 when the column is no blob or OLE column or no
// row holds an item (nothing repainted).
int32_t ResetInkCells(LXInstance* instance, InkPicDefinition* ink, int32_t row);

// Ink persistence formats of a save: the ink serialized bytes as the cell
// stores them, or the same bytes as base64 text. The picture formats (the
// ink drawn into a GIF) are the OLE layer's (ole/ole_ink_save.h).
enum : int32_t {
    inkSaveSerialized = 0,
    inkSaveSerializedBase64 = 1,
};
// Writes the ink of a cell (row from 0) to the named file in the format;
// the stored ink keeps its own compression whatever mode is asked for. 1
// when written; -1 when the column is no blob or OLE column, the row stores
// no ink, the format is not one of the above or the file cannot be written.
int32_t SaveInkCell(LXInstance* instance, InkPicDefinition* ink, int32_t row, const char16_t* fileName,
                    int32_t format);
// Base64 text of bytes (76-character lines ending in CR LF).
std::string InkBase64(const std::vector<uint8_t>& bytes);
