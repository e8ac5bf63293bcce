// The script model an HTML page carries of its report: library sections
// included once, the client columns (written by the shared client model),
// the rows with their values and row information, and the event attributes
// of bands and static texts.
#include <cstdio>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/gob.h"
#include "platform/shr/textbuffer.h"
#include "web/client_script_values.h"
#include "web/html32_writer.h"
#include "web/html_escape.h"
#include "web/html_gen_args.h"
#include "web/html_renderer.h"
#include "web/template_expander.h"
#include "web/web_eval.h"
#include "web/web_names.h"

namespace {

constexpr uint32_t kTransparentBit = 0x20000000u;

std::u16string Decimal(long value) {
    char text[32];
    // The output is only digits and a minus sign, so widening it one character at a time is exact,
    // and 32 characters hold even a 64-bit long.
    std::snprintf(text, sizeof text, "%ld", value);
    std::u16string out;
    for (const char* p = text; *p != 0; ++p) out.push_back(char16_t(*p));
    return out;
}

}  // namespace

// The section reads its values from args_, so callers set those with Init first. Without a writer,
// out stays as it was.
void LXHTMLRenderer::ExpandInto(std::u16string* out, const char16_t* section) {
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    shTextBuffer text{};
    w->ExpandSection(library_, section, args_.get(), &text);
    out->append(shTextBufferView(&text));
    shTextBufferFree(&text);
}

// Asked for every row: the built-in library's shared index answers, and in
// another library each name is looked up once.
bool LXHTMLRenderer::HasSection(const char16_t* section) const {
    // When the library has a shared index its answer is final, and a name missing there is not
    // searched for again.
    if (const TemplateSectionIndex* shared = SharedTemplateIndex(library_)) return shared->Find(section) != nullptr;
    auto it = sectionsPresent_.find(section);
    if (it != sectionsPresent_.end()) return it->second;
    bool found = false;
    FindTemplateSection(library_, section, &found);
    // Misses are stored as well, so an absent section costs one search. The key is the name alone,
    // so the entries hold only for the present library_.
    sectionsPresent_.emplace(section, found);
    return found;
}

void LXHTMLRenderer::IncludeScriptSection(std::u16string* out, const char16_t* name) {
    if (name == nullptr || includedSections_.count(name) != 0) return;
    WebScriptFile file;
    // The page refers to the module's own file instead (written once).
    const bool external = WebScriptModuleOf(name, &file) && settings_ != nullptr && settings_->WriteJSInclude(file, 1) >= 0;
    // The section is expanded in place when it has no module file, when there are no settings, or
    // when WriteJSInclude returns a negative result.
    if (!external) ExpandInto(out, name);
    // Recorded for both ways of including, so a later request for the name writes neither the
    // reference nor the text again.
    includedSections_.insert(name);
}

void LXHTMLRenderer::WriteColumnCreation(int column) {
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    std::u16string text;
    clientModel_.WriteColumnCreation(&text, column);
    if (!text.empty()) w->WriteScript(text.c_str());
}

// The section supplies the start of a script call, and this method appends the remaining arguments
// and the closing bracket. A row outside the primary buffer, or a library without the section,
// writes nothing at all, so no half call is left behind.
void LXHTMLRenderer::WriteRowCreation(std::u16string* out, int32_t row) {
    TableData* table = instance_ != nullptr ? instance_->tableData : nullptr;
    LXDataBuffer* primary = table != nullptr ? GetBuffer(table, bufferPrimary) : nullptr;
    if (primary == nullptr || row < 0 || row >= primary->rowCount || !HasSection(u"RowCreation")) return;
    args_->Init(row, -1, nullptr, 0);
    ExpandInto(out, u"RowCreation");
    std::u16string keys;
    WriteRowKeyValues(&keys, bufferPrimary, row);
    *out += u"\"";
    EscapeScriptString(out, keys);
    *out += u"\",";
    *out += RowIsNew(primary->Row(row)) ? u"2" : u"0";
    // In query mode the items are the criteria texts typed into the row.
    const bool query = instance_->Flag2(lxFlag2QueryMode);
    // Slot 0 is passed over. With slotCount 3 the values of columns 1 and 2 follow the row state,
    // giving an ending such as "key",0,value1,value2); for a row that is not new.
    for (int c = 1; c < table->slotCount; ++c) {
        *out += u",";
        void* value = primary->GetItem(row, c);
        // The item is then read as text whatever the column's type, and a missing one becomes the
        // bare word null, distinct from an empty quoted text.
        if (query) {
            if (value != nullptr) {
                *out += u"\"";
                EscapeScriptString(out, static_cast<const char16_t*>(value));
                *out += u"\"";
            } else {
                *out += u"null";
            }
        } else {
            WriteScriptValue(out, table->columns[c].type, value);
        }
        // Released only after its text has been written, since value is read up to this point.
        primary->ReleaseItemCopy(row, c, value);
    }
    *out += u");\r\n";
}

void LXHTMLRenderer::WriteRowInfo(std::u16string* out, int32_t row, bool keyOmitted) {
    TableData* table = instance_ != nullptr ? instance_->tableData : nullptr;
    LXDataBuffer* primary = table != nullptr ? GetBuffer(table, bufferPrimary) : nullptr;
    const char16_t* section = keyOmitted ? u"RowInfoCreationWithKey" : u"RowInfoCreation";
    if (primary == nullptr || row < 0 || row >= primary->rowCount || !HasSection(section)) return;
    args_->Init(row, -1, nullptr, 0);
    // No key text is added on this path, and a comma follows at once, so the expanded section has
    // to end with an argument already in place.
    if (keyOmitted) {
        ExpandInto(out, u"RowInfoCreationWithKey");
    } else {
        ExpandInto(out, u"RowInfoCreation");
        std::u16string keys;
        WriteRowKeyValues(&keys, bufferPrimary, row);
        *out += u"\"";
        EscapeScriptString(out, keys);
        *out += u"\"";
    }
    *out += u"," + Decimal(long(RowHeaderOf(primary->Row(row))->rowId));
    // Rows count from 0 here but from 1 in IsRowSelected, so row 0 is asked for as 1. Only a
    // selected row gets the two extra arguments, a colour and 1.
    if (IsRowSelected(instance_, row + 1) == 1) {
        // This word stays when there is no detail band, when the band has no height or colour,
        // when its colour has the transparent bit, or when there is no writer to format it.
        char16_t color[64] = u"transparent";
        BandDefinition* detail = instance_->detailBand;
        if (detail != nullptr && detail->height > 0 && detail->color != nullptr && Writer() != nullptr) {
            const uint32_t value = uint32_t(EvalAttrLong(instance_, detail->color));
            if ((value & kTransparentBit) == 0) Writer()->FormatColor(value, color);
        }
        *out += u",\"";
        EscapeScriptString(out, color);
        *out += u"\",1";
    }
    *out += u");\r\n";
}

// All the sections expand with the same args_, so the caller's Init and band kind serve the
// optional double-click and right-button events too.
void LXHTMLRenderer::WriteEventSections(std::u16string* out, const char16_t* section) {
    ExpandInto(out, section);
    if (settings_->doubleClickedEvent) ExpandInto(out, u"DoubleClickedEvent");
    if (settings_->rButtonDownEvent) ExpandInto(out, u"RButtonDownEvent");
}

void LXHTMLRenderer::WriteRegionEvents(shTextBuffer* out, BandDefinition* band) {
    if (!ClientScript() || out == nullptr) return;
    std::u16string text;
    // A band passes this fixed name where WriteTextEvents passes the object's own. The row is
    // currentRow_, so the caller must have it set before asking for the events.
    args_->Init(currentRow_, -1, u"lorvantine", 0);
    args_->numbers[1] = GetBandKind(band);
    WriteEventSections(&text, u"RegionEvents");
    shTextBufferAppend(out, text);
}

void LXHTMLRenderer::WriteTextEvents(std::u16string* out, GobDefinition* object, AttrExpr* appendedHtml) {
    // Event attributes need both web control mode and client script, while the appended text below
    // is written without either.
    if (WebControlMode() && ClientScript() && object != nullptr) {
        args_->Init(currentRow_, -1, object->name, 0);
        args_->numbers[1] = GetBandKind(object->band);
        WriteEventSections(out, u"TextEvents");
    }
    // A missing expression, a null result and an empty text all add nothing. Otherwise the text is
    // added as it is, after a blank that keeps it apart from the attributes before it.
    const char16_t* appended = appendedHtml != nullptr ? EvalWebText(instance_, appendedHtml) : nullptr;
    if (appended != nullptr && appended[0] != 0) {
        *out += u" ";
        *out += appended;
    }
}
