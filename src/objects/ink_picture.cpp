// The ink picture object: its element parser, Describe, Modify and syntax.
// The ink settings are kept and written back; the ink control that would
// use them does not exist here, so a change reaches no live control.
#include <algorithm>
#include <vector>

#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "core/keyword.h"
#include "objects/blob_common.h"
#include "objects/blob_objects.h"
#include "objects/blob_io.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "platform/win/paint.h"
#include "objects/gob_attrs.h"
#include "platform/shr/pool.h"

namespace {

// One painter serves the whole process. While it is null, PaintInkCell reports that nothing was
// painted.
InkCellPainter gInkPainter = nullptr;

// Only the ids that need separate treatment have names here. The plain ink settings use their
// numbers directly, and these must agree between kInkPicTable, the two setting lists and Field32
// or Field16.
enum : uint16_t {
    ipAttributes = 3,
    ipTemplate = 5,
    ipBackImage = 6,
    ipKeyClause = 7,
    ipId = 9,
    ipPointer = 11,
    ipTable = 13,
    ipType = 15,
    ipFitToCurve = 39,
    ipRasterOperation = 45,
};

// Alphabetical by name, with the dot sorting before letters, so the INK. names come before the
// INKPIC. names. To add a setting, enter it here, in one of the setting lists and in exactly one
// field switch.
constexpr KeywordEntry kInkPicTable[] = {
    {u"ACCESSIBLEDESCRIPTION", 0, 1},   {u"ACCESSIBLENAME", 1, 1},        {u"ACCESSIBLEROLE", 2, 1},
    {u"ATTRIBUTES", ipAttributes, 1},   {u"BACKIMAGE", ipBackImage, 1},   {u"BAND", 12, 1},
    {u"BORDER", 4, 1},                  {u"ENABLED", 30, 1},              {u"HEIGHT", 8, 1},
    {u"HIDESNAKED", 23, 0},             {u"ID", ipId, 1},                 {u"INK.ANTIALIASED", 38, 1},
    {u"INK.COLOR", 41, 1},              {u"INK.FITTOCURVE", ipFitToCurve, 1}, {u"INK.HEIGHT", 42, 1},
    {u"INK.IGNOREPRESSURE", 40, 1},     {u"INK.PENTIP", 44, 1},           {u"INK.RASTEROPERATION", ipRasterOperation, 1},
    {u"INK.TRANSPARENCY", 46, 1},       {u"INK.WIDTH", 43, 1},            {u"INKPIC.AUTOERASE", 25, 1},
    {u"INKPIC.BACKCOLOR", 26, 1},       {u"INKPIC.COLLECTIONMODE", 27, 1}, {u"INKPIC.DYNAMICRENDERING", 28, 1},
    {u"INKPIC.EDITMODE", 29, 1},        {u"INKPIC.ERASERMODE", 31, 1},    {u"INKPIC.ERASERWIDTH", 32, 1},
    {u"INKPIC.HIGHCONTRASTINK", 33, 1}, {u"INKPIC.INKENABLED", 34, 1},    {u"INKPIC.MARGINX", 35, 1},
    {u"INKPIC.MARGINY", 36, 1},         {u"INKPIC.PICTURESIZEMODE", 37, 1}, {u"KEYCLAUSE", ipKeyClause, 1},
    {u"MOVEABLE", 20, 1},               {u"NAME", 10, 1},                 {u"POINTER", ipPointer, 1},
    {u"RESIZEABLE", 19, 1},             {u"SLIDELEFT", 21, 1},            {u"SLIDEUP", 22, 1},
    {u"TABLE", ipTable, 1},             {u"TAG", 14, 1},                  {u"TEMPLATE", ipTemplate, 1},
    {u"TYPE", ipType, 1},               {u"VISIBLE", 24, 1},              {u"WIDTH", 16, 1},
    {u"X", 17, 1},                      {u"Y", 18, 1},
};
constexpr GobKindTable kTable{kInkPicTable, KeywordCount(kInkPicTable)};

// The ink settings: yes/no words stored as 32-bit booleans, and numbers of
// 32 or 16 bits. always: the writer writes the setting even when it is 0.
struct InkSetting {
    // The id from kInkPicTable, by which SettingOf finds the entry and the field functions find
    // its storage.
    uint16_t id;
    const char16_t* name;
    bool boolean;
    bool always;
};

// In the order the writer writes them; the ink pointer goes between the two
// lists.
constexpr InkSetting kBeforePointer[] = {
    {25, u"inkpic.autoerase", true, false},       {26, u"inkpic.backcolor", false, false},
    {28, u"inkpic.dynamicrendering", true, true}, {33, u"inkpic.highcontrastink", true, true},
    {34, u"inkpic.inkenabled", true, true},       {30, u"enabled", true, true},
    {38, u"ink.antialiased", true, false},        {40, u"ink.ignorepressure", true, false},
    {27, u"inkpic.collectionmode", false, false}, {29, u"inkpic.editmode", false, false},
    {32, u"inkpic.eraserwidth", false, false},    {31, u"inkpic.erasermode", false, false},
    {35, u"inkpic.marginx", false, false},        {36, u"inkpic.marginy", false, false},
    {37, u"inkpic.picturesizemode", false, false},
};
// These follow the pointer in the written text. The split affects only the order of writing, as
// SettingOf searches both lists.
constexpr InkSetting kAfterPointer[] = {
    {41, u"ink.color", false, false},   {42, u"ink.height", false, false},      {43, u"ink.width", false, false},
    {44, u"ink.pentip", false, false},  {46, u"ink.transparency", false, false},
};

// Null tells the callers that the id is no plain setting: it is either handled by name, such as
// the table or key clause, or refused, such as INK.FITTOCURVE.
const InkSetting* SettingOf(int id) {
    for (const InkSetting& s : kBeforePointer)
        if (s.id == id) return &s;
    for (const InkSetting& s : kAfterPointer)
        if (s.id == id) return &s;
    return nullptr;
}

// The field of a 32-bit setting, or null; the 16-bit ones through Field16.
int32_t* Field32(InkPicDefinition* r, int id) {
    switch (id) {
    case 25: return &r->autoErase;
    case 26: return &r->backColor;
    case 28: return &r->dynamicRendering;
    case 30: return &r->enabled;
    case 32: return &r->eraserWidth;
    case 33: return &r->highContrastInk;
    case 34: return &r->inkEnabled;
    case 35: return &r->marginX;
    case 36: return &r->marginY;
    case 38: return &r->antialiased;
    case 40: return &r->ignorePressure;
    case 41: return &r->inkColor;
    case 42: return &r->inkHeight;
    case 43: return &r->inkWidth;
    default: return nullptr;
    }
}

// The counterpart of Field32 for the narrow fields. An id in the setting lists has a case in
// exactly one of the two, so at most one lookup gives a field.
int16_t* Field16(InkPicDefinition* r, int id) {
    switch (id) {
    case 27: return &r->collectionMode;
    case 29: return &r->editMode;
    case 31: return &r->eraserMode;
    case 37: return &r->pictureSizeMode;
    case 44: return &r->penTip;
    case 46: return &r->transparency;
    default: return nullptr;
    }
}

// Widens a 16-bit field to 32 bits with its sign, so callers need not know the width. An id
// without a field reads as 0.
int32_t SettingValue(InkPicDefinition* r, int id) {
    if (int32_t* f = Field32(r, id)) return *f;
    if (int16_t* f = Field16(r, id)) return *f;
    return 0;
}

// An id without a field is ignored. For a 16-bit field the upper half of the value is lost: 65537
// is stored as 1.
void StoreSetting(InkPicDefinition* r, int id, int32_t value) {
    if (int32_t* f = Field32(r, id)) *f = value;
    if (int16_t* f = Field16(r, id)) *f = int16_t(value);  // the low 16 bits
}

// Empty for a null record, which lets Describe pass Slots() on before it has tested the record.
GobAttrSlots InkPicSlots(InkPicDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillFrameSlots(s, r);
    return s;
}

// Receives the names that the shared parser leaves over and stores each in the local record. The
// result 1 makes the element fail.
int ReadOwn(SyntaxContext* ctx, int id, void* own) {
    auto* r = static_cast<InkPicDefinition*>(own);
    int16_t err = 0;
    switch (id) {
    case ipTable:
    // The two texts share one reader, and the last argument tells it that the key clause is being
    // read.
    case ipKeyClause: return ReadBlobText(ctx, id == ipTable ? &r->table : &r->keyClause, id == ipKeyClause);
    // Only the number is taken here. Whether it names a usable blob column is checked once all
    // attributes are read.
    case ipId: {
        int32_t n = 0;
        if (ParseSignedInt(ctx, &n) != 0) return 1;
        r->column = int16_t(n);
        return 0;
    }
    case ipBackImage: r->backImage = ParseSharedValue(ctx, &err, opHolderString); return err != 0 ? 1 : 0;
    case ipTemplate: {
        // Read and dropped: the object keeps no template.
        AttrExpr* value = ParseSharedValue(ctx, &err, opHolderString);
        // Freed before the error is looked at, so a value that comes back along with an error is
        // released too.
        FreeExpression(ctx, value);
        return err != 0 ? 1 : 0;
    }
    default: break;
    }
    // All remaining names are plain settings or are refused. The list entry decides whether a
    // yes/no word or a signed number is expected.
    const InkSetting* setting = SettingOf(id);
    if (setting == nullptr) return 1;  // attributes, type, ink.fittocurve, ink.rasteroperation
    int32_t value = 0;
    if (setting->boolean) {
        value = ParseBoolWord(ctx, &err);
        if (err != 0) return 1;
    } else if (ParseSignedInt(ctx, &value) != 0) {
        return 1;
    }
    // Reached only after a successful read, so the default set by the parser survives until a
    // valid value replaces it.
    StoreSetting(r, id, value);
    return 0;
}

// Writes one list in its own order, each setting followed by a space.
void WriteSettings(SyntaxContext* ctx, InkPicDefinition* r, const InkSetting* settings, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const InkSetting& s = settings[i];
        int32_t value = SettingValue(r, s.id);
        // A zero is normally left out. The settings marked always are the four yes/no settings
        // that ParseInkPicElement starts at 1: leaving out a zero there would turn no into yes
        // when the text is read again.
        if (value == 0 && !s.always) continue;
        AppendOut(ctx, s.name);
        if (s.boolean) {
            AppendOut(ctx, value != 0 ? u"=yes " : u"=no ");
        } else {
            AppendOut(ctx, u"=");
            AppendOutNumber(ctx, value);
            AppendOut(ctx, u" ");
        }
    }
}

}  // namespace

// Reads into a local record first and allocates only when the required values are complete.
int ParseInkPicElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    InkPicDefinition v{};
    // Defaults go in before parsing, so that an attribute in the text overrides them and an absent
    // one leaves them in force.
    v.dynamicRendering = 1;
    v.highContrastInk = 1;
    v.inkEnabled = 1;
    v.enabled = 1;
    v.eraserWidth = 212;
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kInkPicTable, kTable.count, InkPicSlots(&v), &parsed, ReadOwn, &v) != 0) return 1;
    // Besides position and size, the table, key clause and back image are mandatory, and the id
    // must name a blob column of this instance.
    if (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr || v.table == nullptr ||
        v.keyClause == nullptr || v.backImage == nullptr || !IsBlobColumn(ctx->instance, v.column))
        return 1;
    // The pool record is needed because v ends with this call, while the linked object keeps
    // pointing to its record.
    auto* r = static_cast<InkPicDefinition*>(shPoolAllocZero(ctx->instance->pool, sizeof(InkPicDefinition)));
    if (r == nullptr) return 1;
    *r = v;
    // The three steps depend on their order: the record is completed, then linked, and only a
    // linked record is attached to its blob column. The first failure skips the rest. The slots
    // are taken from r and not from v, as they must refer to the lasting record.
    if (!FinishGobRecord(ctx, r, InkPicSlots(r), parsed, gobInkPicture) ||
        !LinkParsedGob(ctx, r, r->x, r->width, nullptr) || !AttachBlobColumn(ctx->instance, r->column, r))
        return 1;
    // The ink control's pointer is the object's pointer.
    r->inkPointer = r->pointer;
    if (out != nullptr) *out = r;
    return 0;
}

GobAttrSlots LXInkPicGob::Slots() {
    return InkPicSlots(record());
}

int LXInkPicGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t kindId = FindKeyword(name, kInkPicTable, kTable.count);
    InkPicDefinition* r = record();
    // Answered before the shared code, which knows only the pointer in the common header. After a
    // Modify the two can differ, and the ink pointer is the one to report.
    if (kindId == ipPointer) {
        if (r == nullptr) {
            DescribeText(ctx, u"?");
        } else {
            DescribeValue(ctx, r->inkPointer);
        }
        return 0;
    }
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kTable, name, &id);
    if (shared >= 0) return shared;
    // Type and attribute names do not depend on the record, so they are answered even when there
    // is none.
    if (id == ipType) {
        DescribeText(ctx, u"inkpic");
        return 0;
    }
    if (id == ipAttributes) {
        DescribeGobAttributeNames(ctx, kInkPicTable, kTable.count, {});
        return 0;
    }
    // From here on the record is read. Without one, the answer is a question mark and the call
    // counts as successful.
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (id) {
    case ipTable: DescribeBlobText(ctx, r->table); return 0;
    case ipKeyClause: DescribeBlobText(ctx, r->keyClause); return 0;
    case ipId: DescribeLong(ctx, r->column); return 0;
    case ipBackImage: DescribeValue(ctx, r->backImage); return 0;
    default: break;
    }
    const InkSetting* setting = SettingOf(id);
    if (setting == nullptr) return 1;  // template, ink.fittocurve, ink.rasteroperation
    int32_t value = SettingValue(r, id);
    if (setting->boolean) {
        DescribeText(ctx, value != 0 ? u"yes" : u"no");
    } else {
        DescribeLong(ctx, value);
    }
    return 0;
}

// Tries the pointer, then the shared attributes, then the object's own values. A result of 0 means
// changed, and a positive one is an error.
int LXInkPicGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    InkPicDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t kindId = FindKeyword(name, kInkPicTable, kTable.count);
    int result = -1;
    // Has to be caught before ModifyGobAttribute, which would otherwise handle POINTER as a shared
    // name and never reach inkPointer.
    if (kindId == ipPointer) {
        // Only the ink control's pointer changes.
        result = ReplaceValue(ctx, &r->inkPointer, opHolderPointer);
        if (result == 0 && instance != nullptr) instance->stateFlags |= lxStatePointerValues;
    } else {
        int32_t id = -1;
        result = ModifyGobAttribute(this, ctx, Slots(), kTable, name, &id);
        // Negative means that the shared code left the name to this object, with id telling which
        // one it was.
        if (result < 0) {
            const InkSetting* setting = SettingOf(id);
            if (id == ipTable || id == ipKeyClause) {
                result = ReplaceBlobText(ctx, id == ipTable ? &r->table : &r->keyClause, id == ipKeyClause);
            } else if (id == ipBackImage) {
                result = ReplaceValue(ctx, &r->backImage, opHolderString);
            } else if (setting != nullptr && setting->boolean) {
                bool on = false;
                result = ParseModifyBool(ctx, &on);
                // The field is written only after the new value was read successfully, so a bad
                // value leaves the old setting as it was.
                if (result == 0) StoreSetting(r, id, on ? 1 : 0);
            } else if (setting != nullptr) {
                int32_t value = 0;
                result = ParseModifyInt(ctx, &value);
                if (result == 0) StoreSetting(r, id, value);
            } else {
                result = 1;  // attributes, template, id, type, ink.fittocurve, ink.rasteroperation
            }
        }
    }
    // Runs for shared and own attributes alike, because either kind of change can alter which
    // columns the expressions use. Removing comes first so that no old entry stays behind.
    if (result == 0 && instance != nullptr) {
        UnregisterObjectDependencies(instance, r);
        RegisterObjectDependencies(instance, r);
    }
    return result;
}

// Returns 1 when text was written and 0 without a record.
int LXInkPicGob::WriteSyntax(SyntaxContext* ctx) {
    InkPicDefinition* r = record();
    if (r == nullptr) return 0;
    WriteBlobHead(ctx, this, u"inkpic(", r->column, r->border, r->table, r->keyClause);
    WriteAttribute(ctx, r->backImage, u"backimage");
    WriteSettings(ctx, r, kBeforePointer, sizeof kBeforePointer / sizeof kBeforePointer[0]);
    // The ink pointer is written and not the header's. When the text is read back, this one value
    // becomes both again.
    WriteAttribute(ctx, r->inkPointer, u"pointer");
    WriteSettings(ctx, r, kAfterPointer, sizeof kAfterPointer / sizeof kAfterPointer[0]);
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXInkPicGob::DeleteDefinition(SyntaxContext* ctx) {
    InkPicDefinition* r = record();
    if (r == nullptr) return;
    // The ink pointer is the header's pointer unless Modify changed it.
    if (r->inkPointer == r->pointer) r->inkPointer = nullptr;
    LXGob::DeleteDefinition(ctx);
    FreeBlobTexts(ctx, &r->table, &r->keyClause);
    FreeGobValues(ctx, Slots());
    // The object's own expressions are cleared as they are freed, so the record holds no dangling
    // pointer up to its release.
    for (AttrExpr** slot : {&r->backImage, &r->inkPointer}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    FreeDefinitionRecord();
}

// Registration is taken down before the expressions change and rebuilt afterwards. Slot values and
// the back image are compiled in between.
void LXInkPicGob::RecompileExpressions(SyntaxContext* ctx) {
    InkPicDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    RecompileValue(instance, &r->backImage, opHolderString);
    RegisterObjectDependencies(instance, r);
}

// Replaces the painter installed before, and null switches ink painting off.
void InstallInkCellPainter(InkCellPainter painter) {
    gInkPainter = painter;
}

// True only if a painter is installed and itself reports success. The tests run left to right, so
// the painter is never called with a null record.
bool PaintInkCell(LXInstance* instance, InkPicDefinition* record, int32_t row, const RECT& rc, HDC dc) {
    return record != nullptr && gInkPainter != nullptr && gInkPainter(instance, record, row, rc, dc);
}

// Empties one ink cell or all of them. Returns 1 if at least one cell was reset and -1 otherwise,
// which covers both unusable arguments and cells that had nothing to reset.
int32_t ResetInkCells(LXInstance* instance, InkPicDefinition* ink, int32_t row) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // A null ink object gives column 0, which the range check below rejects together with real
    // out-of-range columns.
    int column = ink != nullptr ? ink->column : 0;
    if (table == nullptr || column < 1 || column >= table->slotCount ||
        (table->columns[column].type != 7 && table->columns[column].type != 8))
        return -1;
    int32_t rows = GetRowCount(table, bufferPrimary);
    // A positive row counts from 1 and selects a single cell, while 0 or less selects every row.
    // With 10 rows, row 3 gives the range 2 to 3 and so index 2; row 12 gives 11 to 10, which is
    // empty.
    int32_t first = row > 0 ? row - 1 : 0;
    int32_t end = row > 0 ? std::min(row, rows) : rows;
    bool reset = false;
    for (int32_t r = first; r < end; ++r) {
        std::vector<uint8_t> bytes;
        // Rows whose blob cannot be fetched are passed over and do not count as reset.
        if (!GetRowBlob(instance, r, column, &bytes)) continue;
        // The call stands left of the || on purpose: the other way round, the first success would
        // keep all later rows from being reset.
        reset = SetRowBlob(instance, r, column, nullptr, 0, true) || reset;
    }
    if (!reset) return -1;
    // No OLE site is ever shown here, so none is hidden first.
    if (instance->window != nullptr) {
        InvalidateRect(instance->window, nullptr, TRUE);
        UpdateWindow(instance->window);
    }
    return 1;
}

// Encodes in groups of three bytes to four characters, with a CR LF after every 76 characters.
// Empty input gives an empty string.
std::string InkBase64(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t line = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        // The last group may hold one or two bytes, and the missing ones count as zero bits.
        size_t have = std::min<size_t>(3, bytes.size() - i);
        if (have > 1) n |= uint32_t(bytes[i + 1]) << 8;
        if (have > 2) n |= bytes[i + 2];
        // A group of have bytes yields have + 1 digits, and the rest is padding. The single byte
        // 0x4D gives n = 0x4D0000, hence the digits 19 and 16 and the text TQ==.
        for (size_t d = 0; d < 4; ++d) out.push_back(d <= have ? kDigits[(n >> (18 - 6 * d)) & 63] : '=');
        line += 4;
        // A line is 19 groups or 57 bytes. The second test avoids a break at the very end: 57
        // bytes give one line without a break, 58 bytes give a break and a second line.
        if (line == 76 && i + 3 < bytes.size()) {
            out += "\r\n";
            line = 0;
        }
    }
    return out;
}

// Writes the ink bytes of one cell to a file, raw or as Base64 text, and returns 1 or -1. The row
// goes to GetRowBlob unchanged, so it counts from 0, whereas ResetInkCells counts from 1.
int32_t SaveInkCell(LXInstance* instance, InkPicDefinition* ink, int32_t row, const char16_t* fileName,
                    int32_t format) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    int column = ink != nullptr ? ink->column : 0;
    if (table == nullptr || fileName == nullptr || *fileName == 0 || column < 1 || column >= table->slotCount ||
        (table->columns[column].type != 7 && table->columns[column].type != 8))
        return -1;
    if (format != inkSaveSerialized && format != inkSaveSerializedBase64) return -1;
    std::vector<uint8_t> bytes;
    // An empty cell writes no file. The size limit keeps the Base64 length within 32 bits:
    // 2147483647 bytes grow by a third plus line breaks to about 2.94 billion characters, below
    // the maximum of about 4.29 billion.
    if (!GetRowBlob(instance, row, column, &bytes) || bytes.empty() || bytes.size() > UINT32_MAX / 2) return -1;
    if (format == inkSaveSerializedBase64) {
        std::string text = InkBase64(bytes);
        return WriteWholeFile(fileName, text.data(), uint32_t(text.size())) != 0 ? 1 : -1;
    }
    return WriteWholeFile(fileName, bytes.data(), uint32_t(bytes.size())) != 0 ? 1 : -1;
}
