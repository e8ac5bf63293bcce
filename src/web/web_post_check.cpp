/*
 * Passes the server section's actions and then the client's through one PostCheck, which stops at
 * the first refusal and leaves its reason in *why. A client's fill has its row located, its
 * columns matched with the controls the page offers, and its values laid over the row as
 * candidates and checked like typed ones; the server's values are only converted. The offer is
 * worked out from the same facts as the page's controls, so the two must stay in step. What
 * checking changes in the table (the current row, the candidates, a trial row) is put back before
 * the result is returned.
 */
#include "web/web_post_check.h"

#include <memory>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/eval_source.h"
#include "data/item_edit.h"
#include "data/mask_fit.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/row_moves.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/html_link.h"
#include "definition/web_settings.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "platform/shr/text16.h"
#include "web/html_control_choice.h"
#include "web/web_actions.h"
#include "web/web_context.h"
#include "web/web_eval.h"
#include "web/web_typed_value.h"

namespace {

// The page edits rows at all: as the page writers decide it.
bool PageEditsRows(LXInstance* in) {
    TableData* table = in->tableData;
    // Columns count from 1 and slot 0 is none of them, so a single slot means there is no column
    // to edit.
    if (table == nullptr || table->slotCount <= 1 || in->Flag2(lxFlag2PrintPreview)) return false;
    auto* gen = static_cast<HTMLGenDefinition*>(EnsureWebSettingsRecord(in, webHTMLGen));
    if (gen == nullptr || gen->runtime == nullptr || gen->runtime->displayOnly != 0) return false;
    return EvalWebLong(in, gen->generateJavaScript, 1) != 0;
}

// The column object is written as an input the user can change at the row.
bool ObjectOffers(LXInstance* in, ColumnDefinition* c, int32_t row) {
    TableData* table = in->tableData;
    const ColumnDesc& desc = table->columns[c->column];
    bool protect = false;
    // The protect expression is evaluated for the current row, so that is moved to the row asked
    // about and then put back. A row still to be inserted (-1) has nothing to evaluate against and
    // counts as unprotected.
    if (c->protect != nullptr && row >= 0) {
        const int32_t saved = table->currentRow;
        table->currentRow = row;
        protect = EvalAttrLong(in, c->protect) != 0;
        table->currentRow = saved;
    }
    ColumnControlFacts facts;
    facts.inputForm = true;
    facts.editStyle = c->editStyle;
    facts.picture = (c->columnFlags & colFlagBitmapName) != 0;
    // As the page's controls were written.
    auto* gen = static_cast<HTMLGenDefinition*>(EnsureWebSettingsRecord(in, webHTMLGen));
    facts.currentBrowser = gen != nullptr && gen->runtime != nullptr && gen->runtime->currentBrowserControls != 0;
    facts.outsideTabOrder = c->tabSequence == colNoTabStop;
    // Has to follow the line that sets outsideTabOrder, which goes into this decision.
    facts.displayOnly = ColumnDisplayOnly(c->editStyle, protect, facts.outsideTabOrder, true);
    facts.linkOrMarkup = (c->htmlLink != nullptr && c->htmlLink->link != nullptr) || c->htmlValueIsHtml != nullptr;
    facts.codeTable = desc.values != nullptr && desc.values[0] != 0;
    switch (ChooseColumnControl(facts)) {
    case ColumnControl::StaticText:
    case ColumnControl::Picture: return false;
    // Check boxes and radio buttons outside the tab order are disabled.
    case ColumnControl::CheckBox:
    case ColumnControl::RadioButtons: return !facts.displayOnly && !facts.outsideTabOrder;
    // Text inputs of a display-only column are read-only.
    default: return !facts.displayOnly;
    }
}

// The first object that offers the column wins. A read-only object of the same column does not end
// the search, so an editable one later in the band is still found. A null band offers nothing.
const ColumnDefinition* BandOffers(LXInstance* in, const BandDefinition* band, int column, int32_t row) {
    for (GobDefinition* g = band != nullptr ? band->firstGob : nullptr; g != nullptr; g = g->next) {
        // Only the low byte tells the kind of object, and the cast below is valid for columns
        // alone.
        if ((g->kind & 0xFF) != gobColumn) continue;
        auto* c = static_cast<ColumnDefinition*>(g);
        if (c->column == column && ObjectOffers(in, c, row)) return c;
    }
    return nullptr;
}

// A column out of range or without a name appears in messages by its number, such as "#7".
std::u16string ColumnName(LXInstance* in, int column) {
    TableData* t = in->tableData;
    if (column < 1 || column >= t->slotCount || t->columns[column].name == nullptr)
        return u"#" + text16::FromUtf8(std::to_string(column));
    return t->columns[column].name;
}

// Gives -1 for a column number outside the table, which Values turns into a refusal before it
// reads the column's flags.
int ColumnTypeOf(LXInstance* in, int column) {
    TableData* t = in->tableData;
    return column >= 1 && column < t->slotCount ? t->columns[column].type : -1;
}

constexpr char16_t kNothing[] = u" Nothing was changed.";

class PostCheck {
public:
    // Counts the rows once, which holds for the whole check because a trial row is taken out again
    // before the next action. Rows the server section inserts are counted apart, since they are
    // not in the buffer yet. The object keeps the pointers it is given, so the list and the text
    // must outlive it.
    PostCheck(LXInstance* in, const std::vector<WebRowAction>* server, std::u16string* why)
        : in_(in), server_(server), why_(why) {
        LXDataBuffer* b = GetBuffer(in->tableData, bufferPrimary);
        rows_ = b != nullptr ? b->rowCount : 0;
        for (const WebRowAction& s : server != nullptr ? *server : std::vector<WebRowAction>())
            if (s.kind == webInsertAndFill) ++inserted_;
    }

    bool Action(const WebRowAction& a, bool client) {
        switch (a.kind) {
        case webFillLocated: {
            int32_t row = 0;
            return Locate(a, &row) && Values(a, row, client);
        }
        case webDeleteByKey: {
            int32_t row = 0;
            return Locate(a, &row);
        }
        case webInsertAndFill:
            // With 10 rows and 2 server inserts, the places -1 to 12 are accepted.
            if (a.row < -1 || a.row > rows_ + inserted_)
                return Refuse(u"The post inserts a row at a place the page does not have.");
            return Values(a, -1, client);
        default: return true;
        }
    }

private:
    // The row (0-based) the action names: by its key values; a row without
    // them (a new row) by its place, where a new row must be.
    bool Locate(const WebRowAction& a, int32_t* row) {
        TableData* t = in_->tableData;
        // With key values present, the first one decides: no text in it means the row goes by
        // place. With none at all, the place serves only if the table has no key columns.
        const bool byPlace = a.keys.empty() ? t->keyCount == 0 : !a.keys.front().text;
        if (byPlace) {
            if (server_ != nullptr) {
                for (const WebRowAction& s : *server_) {
                    // The row will exist only once the server's insert is applied, so it is
                    // reported as -1 and its values are checked as those of a new row.
                    if (s.kind == webInsertAndFill && s.row == a.row) {
                        *row = -1;
                        return true;
                    }
                }
            }
            LXDataBuffer* b = GetBuffer(t, bufferPrimary);
            // Where the table has key columns, a place may name only a row that is still new; a
            // saved row has to be found by its key. Without key columns the place is enough for
            // either.
            if (a.row < 0 || a.row >= rows_ || b == nullptr || (t->keyCount != 0 && !RowIsNew(b->Row(a.row))))
                return Refuse(u"The post names a new row the page does not have.");
            *row = a.row;
            return true;
        }
        const int32_t found = FindRowByKeyValues(in_, a);
        // The search counts rows from 1 and gives 0 or less when none matches: a result of 3 is
        // row 2 here.
        if (found <= 0)
            return Refuse(u"No row has the key " + WebKeyText(in_, a) +
                          u" any more: it was deleted, or its key was changed, since the page was made.");
        *row = found - 1;
        return true;
    }

    // Collects one object for each value, in the same order, because Checked pairs the two lists
    // by index. For the server's values the object is null.
    bool Values(const WebRowAction& a, int32_t row, bool client) {
        std::vector<const ColumnDefinition*> objects;
        TableData* t = in_->tableData;
        LXDataBuffer* b = GetBuffer(t, bufferPrimary);
        // False for a row that is new or still to be inserted, so its key columns may be filled in
        // freely.
        const bool existing = row >= 0 && b != nullptr && row < b->rowCount && !RowIsNew(b->Row(row));
        for (const WebValueItem& v : a.values) {
            const int type = ColumnTypeOf(in_, v.column);
            if (type < 0) return Refuse(u"The post names a column the report does not have.");
            const ColumnDefinition* object = client ? WebOfferedObject(in_, v.column, row) : nullptr;
            if (client && object == nullptr)
                return Refuse(u"The page does not offer the column " + ColumnName(in_, v.column) + u" for editing.");
            // A saved row's key can change only where the report updates it.
            const uint16_t flags = t->columns[v.column].flags;
            if (client && existing && (flags & colFlagKey) != 0 && (flags & colFlagUpdate) == 0)
                return Refuse(u"The report does not update the key column " + ColumnName(in_, v.column) +
                              u": a saved row keeps its key.");
            // A client's values are read in Checked, as the window reads them.
            WebTypedValue value;
            // Only negative results refuse: a column type that ConvertWebText does not handle
            // gives 1 and passes.
            if (!client && v.text && ConvertWebText(type, *v.text, true, &value) < 0)
                return Refuse(u"'" + *v.text + u"' is not a value of the column " + ColumnName(in_, v.column) + u".");
            objects.push_back(object);
        }
        return !client || Checked(a, row, objects);
    }

    // The values of a row the page posts, each checked as the report's window
    // checks a typed one, with the row as the post would leave it (a new row
    // is tried at the end of the rows and taken out again).
    bool Checked(const WebRowAction& a, int32_t row, const std::vector<const ColumnDefinition*>& objects) {
        // With no values there is nothing to try: no row is appended, at stays -1 and the loops
        // below do not run.
        int32_t at = row;
        if (at < 0 && !a.values.empty()) {
            at = AppendInitialRow(in_, bufferPrimary);
            if (at < 0) return Refuse(u"The post's new row could not be tried: memory ran short.");
        }
        // What one posted value needs while it is on trial. The value pointer refers to the posted
        // text, to the inside of web or to owned, and only owned has to be freed.
        struct Held {
            const void* value = nullptr;
            void* owned = nullptr;
            WebTypedValue web;
            ItemRefusal refusal = itemRefusalNone;
        };
        // Given its full size at once, because the value pointers may lead into its elements and
        // growing it would move them.
        std::vector<Held> held(a.values.size());
        std::vector<std::unique_ptr<CandidateItemScope>> candidates;
        LXDataBuffer* b = GetBuffer(in_->tableData, bufferPrimary);
        std::u16string why;
        for (size_t i = 0; i < a.values.size(); ++i) {
            const WebValueItem& v = a.values[i];
            Held& h = held[i];
            // A value without text leaves the pointer null, so the candidate is a null item.
            if (v.text) {
                const int type = ColumnTypeOf(in_, v.column);
                const char16_t* text = v.text->c_str();
                if (ConvertWebText(type, *v.text, true, &h.web) < 0) {
                    // Only noted here and reported in the second loop, so that the remaining
                    // candidates are still put in place. Until then this candidate is null.
                    h.refusal = itemRefusalType;
                } else if (type == itemString || type == itemTimestamp) {
                    h.value = text;
                } else if (type == itemDateTime || type == itemDate || type == itemTime) {
                    h.value = h.web.Data();
                } else if (NewItemFromText(in_, v.column, text, &h.owned) == 0 && h.owned != nullptr) {
                    h.value = h.owned;
                } else {
                    h.refusal = itemRefusalType;
                }
            }
            // All candidates are in place before the first check runs, so a validation rule that
            // compares two columns sees both posted values, whatever their order in the post.
            candidates.push_back(std::make_unique<CandidateItemScope>(b->rows[at], v.column, h.value));
        }
        for (size_t i = 0; i < a.values.size() && why.empty(); ++i) {
            const WebValueItem& v = a.values[i];
            const char16_t* text = v.text ? v.text->c_str() : nullptr;
            // Length comes first, then type, mask and the item's own checks. Each runs only if
            // those before it passed, and the loop ends at the first value refused, so the message
            // gives one reason.
            ItemRefusal refusal = CheckTypedLength(objects[i], text);
            if (refusal == itemRefusalNone) refusal = held[i].refusal;
            // A page posts numbers with "." and ",", whatever the locale.
            if (refusal == itemRefusalNone && !TypedTextFitsMask(in_, objects[i], at, text, true))
                refusal = itemRefusalMask;
            if (refusal == itemRefusalNone) refusal = CheckItemValue(in_, text, held[i].value, at, v.column, objects[i]);
            if (refusal != itemRefusalNone) why = ItemRefusalText(in_, refusal, text, at, v.column, objects[i]);
        }
        while (!candidates.empty()) candidates.pop_back();  // innermost first
        // Must follow the removal of the candidates, which were given pointers to these values.
        for (Held& h : held) FreeItemValue(in_, h.owned);
        // Only a trial row meets both conditions; a row that was already there stays. Rows count
        // from 1 here, so a trial row at index 10 is discarded as 11 to 11.
        if (row < 0 && at >= 0) DiscardRowRange(in_, at + 1, at + 1, bufferPrimary);
        if (why.empty()) return true;
        const bool keyed = !a.keys.empty() && a.keys.front().text;
        return Refuse((keyed ? u"The row with the key " + WebKeyText(in_, a) : std::u16string(u"The new row")) +
                      u": " + why);
    }

    // Returns false so that a caller can refuse and leave in one statement.
    bool Refuse(const std::u16string& why) {
        *why_ = why + kNothing;
        return false;
    }

    LXInstance* in_;
    const std::vector<WebRowAction>* server_;
    std::u16string* why_;
    int32_t rows_ = 0;
    int32_t inserted_ = 0;
};

}  // namespace

std::u16string WebKeyText(LXInstance* in, const WebRowAction& a) {
    std::u16string s;
    for (const WebValueItem& k : a.keys) {
        if (!s.empty()) s += u", ";
        s += ColumnName(in, k.column) + u" = " + (k.text ? *k.text : std::u16string(u"null"));
    }
    return s;
}

// Which object is found matters beyond yes or no: Checked applies that object's length limit, mask
// and rules to the posted value. Header bands and groups are searched only when the detail, footer
// and summary bands offer nothing.
const ColumnDefinition* WebOfferedObject(LXInstance* in, int column, int32_t row) {
    TableData* table = in != nullptr ? in->tableData : nullptr;
    if (table == nullptr || column < 1 || column >= table->slotCount || !PageEditsRows(in)) return nullptr;
    // The detail band's object first: the one a row's value is typed into.
    for (const BandDefinition* b : {in->detailBand, in->footerBand, in->summaryBand})
        if (const ColumnDefinition* c = BandOffers(in, b, column, row)) return c;
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next)
        if (const ColumnDefinition* c = BandOffers(in, b, column, row)) return c;
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        if (const ColumnDefinition* c = BandOffers(in, g->header, column, row)) return c;
        if (const ColumnDefinition* c = BandOffers(in, g->trailer, column, row)) return c;
    }
    return nullptr;
}

bool WebColumnOffered(LXInstance* in, int column, int32_t row) { return WebOfferedObject(in, column, row) != nullptr; }

bool CheckPostedRows(LXInstance* in, const std::vector<WebRowAction>* server, const std::vector<WebRowAction>& client,
                     std::u16string* why) {
    // Without a table there are no rows to check, and PostCheck reads the table without testing
    // it.
    if (in == nullptr || in->tableData == nullptr) return true;
    // The server's list stays known while the client's actions are checked, because a client may
    // fill a row the server section inserts.
    PostCheck check(in, server, why);
    if (server != nullptr)
        for (const WebRowAction& a : *server)
            if (!check.Action(a, false)) return false;
    for (const WebRowAction& a : client)
        if (!check.Action(a, true)) return false;
    return true;
}
