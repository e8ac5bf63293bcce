/*
 * Writes a column's edit style as name=value settings, either from a named style record of the
 * database or from the attributes of an existing report's object. KindOf finds the kind in the
 * flag word, and the writer for that kind turns the remaining bits into settings through Settings,
 * which keeps spacing and quoting uniform. In query style QueryFlags replaces some kinds first,
 * and the writers then lift limits and restrictions. WriteCodeTable is a separate step that looks
 * the style up again and writes its values.
 */
#include "styles/gen_edit_style.h"

#include "objects/column.h"
#include "styles/gen_database.h"

namespace {

// The shift is done on an unsigned 32-bit value so that Bit(31) does not touch a sign bit; n must
// be 0 to 31.
constexpr uint32_t Bit(int n) { return uint32_t(1) << n; }

// Returns the first kind in list order that the flags carry, so a word with both the edit and the
// edit mask kind counts as an edit. The result is one plain constant that callers can switch on,
// or 0 when no kind is set.
uint32_t KindOf(uint32_t flags) {
    for (uint32_t kind : {genEditKind, genInkEditKind, genDropDownListKind, genCheckBoxKind, genDropDownReportKind,
                          genRadioButtonsKind, genEditMaskKind})
        if ((flags & kind) != 0) return kind;
    return 0;
}

// Writes the settings of a kind: "name=yes " for set flags, numbers, texts.
class Settings {
public:
    explicit Settings(SyntaxGenContext& ctx) : ctx_(ctx) {}
    // Writes nothing for a flag that is off, which leaves the reader's default in force. YesNo is
    // for settings whose off state has to be spelled out.
    void Yes(const char16_t* name, bool on) {
        if (!on) return;
        ctx_.Append(name);
        ctx_.Append(u"=yes ");
    }
    void YesNo(const char16_t* name, bool on) {
        ctx_.Append(name);
        ctx_.Append(on ? u"=yes " : u"=no ");
    }
    void Number(const char16_t* name, long long value) {
        ctx_.Append(name);
        ctx_.Append(u"=");
        ctx_.Number(value);
        ctx_.Append(u" ");
    }
    void Text(const char16_t* name, std::u16string_view value) {
        ctx_.Append(name);
        ctx_.Append(u"=\"");
        ctx_.Escaped(value);
        ctx_.Append(u"\" ");
    }
    // Leaves an empty value out altogether, where Text would write an empty pair of quotes.
    void TextIfSet(const char16_t* name, std::u16string_view value) {
        if (!value.empty()) Text(name, value);
    }
    // Report and column names are read back as words only: a name that
    // would not read back as itself is left out.
    void Word(const char16_t* name, std::u16string_view value) {
        // The copy supplies the terminating null that ReadsBackAsWord needs and a view does not
        // promise. The word is written without quotes or escaping, which is why the test comes
        // first.
        std::u16string text(value);
        if (value.empty() || !ReadsBackAsWord(text.c_str())) return;
        ctx_.Append(name);
        ctx_.Append(u"=");
        ctx_.Append(text);
        ctx_.Append(u" ");
    }
    // Upper wins when both flags are set, and any is written when neither is.
    void Case(const char16_t* name, bool upper, bool lower) {
        ctx_.Append(name);
        ctx_.Append(upper ? u"=upper " : lower ? u"=lower " : u"=any ");
    }
    void Raw(std::u16string_view text) { ctx_.Append(text); }

private:
    SyntaxGenContext& ctx_;
};

// The bit numbers hold for this kind only: bit 31 is upper case here, but sorted in a drop-down
// list and required in an edit mask. Query style sets the limit to 0, forces horizontal scrolling
// and drops password, required, display-only and the code table settings.
void WriteEdit(Settings& w, const GenEditStyle& e, uint32_t f, bool query) {
    w.Number(u"edit.limit", query ? 0 : e.limit);
    w.Case(u"edit.case", f & Bit(31), f & Bit(30));
    w.TextIfSet(u"edit.format", e.format);
    // Only the value 0 is written; any other leaves the setting out.
    if (e.focusRectangle == 0) w.Raw(u"edit.focusrectangle=no ");
    w.YesNo(u"edit.autoselect", f & Bit(29));
    w.Yes(u"edit.password", (f & Bit(28)) && !query);
    w.Yes(u"edit.required", (f & Bit(19)) && !query);
    w.Yes(u"edit.nilisnull", f & Bit(20));
    w.Yes(u"edit.autohscroll", (f & Bit(27)) || query);
    w.Yes(u"edit.autovscroll", f & Bit(26));
    w.Yes(u"edit.hscrollbar", f & Bit(25));
    w.Yes(u"edit.vscrollbar", f & Bit(24));
    w.Yes(u"edit.displayonly", (f & Bit(21)) && !query);
    w.Yes(u"edit.codetable", (f & Bit(23)) && !query);
    w.Yes(u"edit.validatecode", (f & Bit(22)) && !query);
}

// Shares the edit's bits for required, nilisnull, displayonly, autoselect and the scroll bars. The
// ink settings come from two further flag words, inkEditFlags and inkFlags.
void WriteInkEdit(Settings& w, const GenEditStyle& e, uint32_t f, bool query) {
    w.Number(u"inkedit.limit", query ? 0 : e.limit);
    if (e.focusRectangle == 0) w.Raw(u"inkedit.focusrectangle=no ");
    w.YesNo(u"inkedit.autoselect", f & Bit(29));
    w.Yes(u"inkedit.required", (f & Bit(19)) && !query);
    w.Yes(u"inkedit.nilisnull", f & Bit(20));
    w.Yes(u"inkedit.hscrollbar", f & Bit(25));
    w.Yes(u"inkedit.vscrollbar", f & Bit(24));
    w.Yes(u"inkedit.displayonly", (f & Bit(21)) && !query);
    // This setting and ink.antialiased are written when their bit is clear, the others of the two
    // ink words when it is set.
    if ((e.inkEditFlags & 2) == 0) w.Raw(u"inkedit.insertastext=no ");
    w.Yes(u"inkedit.usemouseforinput", e.inkEditFlags & 4);
    w.TextIfSet(u"inkedit.factoid", e.factoid);
    w.Number(u"inkedit.inkmode", e.inkMode);
    w.Number(u"inkedit.recognitiontimer", e.recognitionTimer);
    if ((e.inkFlags & 1) == 0) w.Raw(u"ink.antialiased=no ");
    w.Yes(u"ink.fittocurve", e.inkFlags & 2);
    w.Yes(u"ink.ignorepressure", e.inkFlags & 4);
    w.Number(u"ink.pentip", e.penTip);
    w.Number(u"ink.transparency", e.transparency);
    w.Number(u"ink.rasteroperation", e.rasterOperation);
    w.Number(u"ink.color", e.inkColor);
    w.Number(u"ink.height", e.inkHeight);
    w.Number(u"ink.width", e.inkWidth);
}

// Takes the bare limit instead of a style record because both WriteEditStyle and
// WriteDescEditStyle call it, each with its own kind of record. Query style makes the list
// editable and turns showlist and useasborder off.
void WriteDropDownList(Settings& w, int16_t limit, uint32_t f, bool query) {
    w.Number(u"ddlb.limit", query ? 0 : limit);
    w.Yes(u"ddlb.sorted", f & Bit(31));
    w.YesNo(u"ddlb.allowedit", (f & Bit(30)) || query);
    w.Case(u"ddlb.case", f & Bit(25), f & Bit(24));
    w.Yes(u"ddlb.required", (f & Bit(22)) && !query);
    w.Yes(u"ddlb.nilisnull", f & Bit(23));
    w.Yes(u"ddlb.autohscroll", (f & Bit(29)) || query);
    w.Yes(u"ddlb.vscrollbar", f & Bit(28));
    w.Yes(u"ddlb.showlist", (f & Bit(27)) && !query);
    w.Yes(u"ddlb.useasborder", (f & Bit(26)) && !query);
}

// Has no query case, because QueryFlags turns a check box into a list or an edit before the kind
// is chosen.
void WriteCheckBox(Settings& w, const GenEditStyle& e, uint32_t f) {
    if (e.values.empty()) {
        w.Raw(u"checkbox.text=\" \" checkbox.on=\" \" checkbox.off=\" \" ");
    } else {
        // The split returns at most three values, which is what keeps the index inside names. With
        // two values checkbox.other is not written.
        GenCheckBoxValues v = SplitCheckBoxValues(e.values);
        w.Text(u"checkbox.text", v.text);
        const char16_t* names[] = {u"checkbox.on", u"checkbox.off", u"checkbox.other"};
        for (size_t i = 0; i < v.values.size(); ++i) w.Text(names[i], v.values[i]);
    }
    w.Yes(u"checkbox.lefttext", f & Bit(31));
    w.YesNo(u"checkbox.scale", f & Bit(28));
    w.YesNo(u"checkbox.3d", f & Bit(29));
}

// The caller has already made sure that the three names are words, so none of them is dropped
// here. Unlike the edit and the list, the limit is kept in query style.
void WriteDropDownReport(Settings& w, const GenEditStyle& e, uint32_t f, bool query) {
    w.Word(u"ddlx.name", e.reportName);
    w.Word(u"ddlx.displaycolumn", e.displayColumn);
    w.Word(u"ddlx.datacolumn", e.dataColumn);
    w.Number(u"ddlx.percentwidth", e.percentWidth);
    w.Number(u"ddlx.lines", e.lines);
    w.Number(u"ddlx.limit", e.limit);
    w.YesNo(u"ddlx.allowedit", (f & Bit(31)) || query);
    w.Case(u"ddlx.case", f & Bit(27), f & Bit(26));
    w.Yes(u"ddlx.required", (f & Bit(22)) && !query);
    w.Yes(u"ddlx.nilisnull", f & Bit(23));
    w.Yes(u"ddlx.autohscroll", f & Bit(30));
    w.Yes(u"ddlx.hsplitscroll", f & Bit(24));
    w.Yes(u"ddlx.hscrollbar", f & Bit(25));
    w.Yes(u"ddlx.vscrollbar", f & Bit(29));
    w.Yes(u"ddlx.showlist", (f & Bit(28)) && !query);
    w.YesNo(u"ddlx.useasborder", (f & Bit(21)) && !query);
}

void WriteRadioButtons(Settings& w, int16_t columns, uint32_t f, bool query) {
    // QueryFlags leaves radio buttons as they are, so the change to a drop-down list happens here,
    // with fixed settings in place of the style's flags.
    if (query) {
        w.Raw(u"ddlb.limit=0 ddlb.allowedit=yes ddlb.case=any ddlb.autohscroll=yes ddlb.useasborder=no ");
        return;
    }
    // For this kind the record's limit field carries the number of button columns.
    w.Number(u"radiobuttons.columns", columns);
    w.Yes(u"radiobuttons.lefttext", f & Bit(31));
    w.Yes(u"radiobuttons.3d", f & Bit(30));
    w.YesNo(u"radiobuttons.scale", f & Bit(29));
}

// Two fields of the record serve another purpose for this kind: displayColumn holds the spin range
// and limit the spin increment. An empty mask is written as a single blank.
void WriteEditMask(Settings& w, const GenEditStyle& e, uint32_t f, bool query) {
    if (e.format.empty()) w.Raw(u"editmask.mask=\" \" ");
    else w.Text(u"editmask.mask", e.format);
    if (e.focusRectangle == 0) w.Raw(u"editmask.focusrectangle=no ");
    w.Yes(u"editmask.autoskip", f & Bit(30));
    w.Yes(u"editmask.spin", f & Bit(29));
    w.Yes(u"editmask.readonly", (f & Bit(28)) && !query);
    w.Yes(u"editmask.codetable", f & Bit(27));
    w.Yes(u"editmask.required", (f & Bit(31)) && !query);
    w.Yes(u"editmask.useformat", f & Bit(26));
    w.Yes(u"editmask.ddcalendar", f & Bit(25));
    w.TextIfSet(u"editmask.spinrange", e.displayColumn);
    if (e.limit != 0) w.Number(u"editmask.spinincr", e.limit);
}

// In query style an edit with a code table, and an edit mask or check box
// with values, become drop-down lists; the others edits.
uint32_t QueryFlags(uint32_t flags, const GenEditStyle& e) {
    uint32_t kind = KindOf(flags);
    // The case bits must move, since a list reads upper and lower from bits 25 and 24: bit 31 left
    // in place would make the list sorted instead of upper case. The edit's other options are not
    // carried over.
    if (kind == genEditKind && !e.values.empty())
        return genDropDownListKind | ((flags & Bit(31)) ? Bit(25) : 0) | ((flags & Bit(30)) ? Bit(24) : 0);
    // Only the bare kind is returned, so the options of the mask or check box are not misread
    // under the bit numbers of the new kind.
    if (kind == genEditMaskKind || kind == genCheckBoxKind)
        return e.values.empty() ? genEditKind : genDropDownListKind;
    return flags;
}

// An empty name does not count as a word, so a missing name fails the test just as an unreadable
// one does.
bool IsWord(std::u16string_view text) {
    std::u16string copy(text);
    return !copy.empty() && ReadsBackAsWord(copy.c_str());
}

// Null stands alike for a column without a style name, a generation without a database and a style
// the database does not give; the callers then write nothing and return 0.
const GenEditStyle* Lookup(SyntaxGenContext& ctx, const std::u16string& name) {
    if (name.empty() || ctx.database == nullptr) return nullptr;
    return ctx.database->EditStyle(name);
}

}  // namespace

// Splits a label, a tab and up to three values that end with a slash. From /Active, a tab and Y/N/
// come the text Active and the values Y and N. The leading slash is dropped, and without a tab the
// whole rest is the label.
GenCheckBoxValues SplitCheckBoxValues(std::u16string_view text) {
    GenCheckBoxValues out;
    if (!text.empty() && text[0] == u'/') text.remove_prefix(1);
    size_t tab = text.find(u'\t');
    out.text = std::u16string(text.substr(0, tab));
    if (tab == std::u16string_view::npos) return out;
    std::u16string value;
    bool any = false;
    for (size_t i = tab + 1; i < text.size() && out.values.size() < 3; ++i) {
        // Marks a value that has been started but not yet ended. Without it the closing slash of
        // Y/N/ would lead to an empty third value after the loop.
        any = true;
        if (text[i] != u'/') {
            // A doubled slash is a slash within the value, so A//B/ gives the one value A/B; the
            // extra step of i skips its second half.
            value.push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == u'/') {
            value.push_back(u'/');
            ++i;
        } else {
            out.values.push_back(value);
            value.clear();
            any = false;
        }
    }
    // The last value may lack its closing slash: Y/N gives the same two values as Y/N/.
    if (any && out.values.size() < 3) out.values.push_back(value);
    return out;
}

// Returns 1 when settings were written and 0 when nothing was appended. All reasons for a 0 are
// therefore tested before the first write.
int WriteEditStyle(SyntaxGenContext& ctx, const std::u16string& name) {
    const GenEditStyle* e = Lookup(ctx, name);
    if (e == nullptr) return 0;
    bool query = ctx.style.query;
    // The changed flags live in a local copy; the record keeps its original kind, which
    // WriteCodeTable relies on.
    uint32_t f = query ? QueryFlags(e->flags, *e) : e->flags;
    // A drop-down report needs its name, display and data columns, and
    // each must read back as a word; without them the column keeps the
    // plain edit.
    if (KindOf(f) == genDropDownReportKind &&
        !(IsWord(e->reportName) && IsWord(e->displayColumn) && IsWord(e->dataColumn)))
        return 0;
    Settings w(ctx);
    w.Text(u"edit.name", name);
    // A null character or a blank means no accelerator. A double quote is the one character
    // written between single quotes, since it would end a double-quoted value.
    if (e->accelerator != 0 && e->accelerator != u' ') {
        if (e->accelerator == u'"') w.Raw(u"accelerator='\"' ");
        else w.Text(u"accelerator", std::u16string(1, e->accelerator));
    }
    switch (KindOf(f)) {
    case genEditKind: WriteEdit(w, *e, f, query); break;
    case genInkEditKind: WriteInkEdit(w, *e, f, query); break;
    case genDropDownListKind: WriteDropDownList(w, e->limit, f, query); break;
    case genCheckBoxKind: WriteCheckBox(w, *e, f); break;
    case genDropDownReportKind: WriteDropDownReport(w, *e, f, query); break;
    case genRadioButtonsKind: WriteRadioButtons(w, e->limit, f, query); break;
    case genEditMaskKind: WriteEditMask(w, *e, f, query); break;
    default: break;
    }
    return 1;
}

// Reads the kind from the unchanged flags and not from QueryFlags, because the form of the values
// depends on the kind they were stored for. Returns 1 when a values setting was written.
int WriteCodeTable(SyntaxGenContext& ctx, const std::u16string& name) {
    const GenEditStyle* e = Lookup(ctx, name);
    if (e == nullptr) return 0;
    uint32_t kind = KindOf(e->flags);
    // For the kinds the mask admits, the values are written as stored, with only the quoting
    // escaped.
    if (!e->values.empty() && (kind & 0x6b) != 0) {
        ctx.Append(u" values=\"");
        ctx.Escaped(e->values);
        ctx.Append(u"\" ");
        return 1;
    }
    // A check box that reaches this point in query style has become a list, so its values are
    // rebuilt as a code table. The label is dropped: Active, a tab and Y/N become Y/N/.
    if (ctx.style.query && kind == genCheckBoxKind) {
        ctx.Append(u" values=\"");
        // Entries of a code table end with "/"; a "/" of a value is doubled.
        for (const std::u16string& v : SplitCheckBoxValues(e->values).values) {
            std::u16string entry;
            // Undoes the halving done by SplitCheckBoxValues, so the value A/B is written as A//B
            // and then ended by its own slash.
            for (char16_t c : v) entry += c == u'/' ? u"//" : std::u16string(1, c);
            ctx.Escaped(entry);
            ctx.Append(u"/");
        }
        ctx.Append(u"\" ");
        return 1;
    }
    return 0;
}

// Uses the same kinds and bit numbers as the database styles but knows no query style and writes
// neither a style name nor an accelerator. Focus rectangle and autoselect are not read from the
// attributes; where they are written, they are a fixed no.
void WriteDescEditStyle(SyntaxGenContext& ctx, const DescObjectAttributes& a) {
    Settings w(ctx);
    uint32_t f = a.editFlags;
    // A view must not be built from a null pointer, so a missing text becomes an empty one.
    auto text = [](const char16_t* p) { return std::u16string_view(p != nullptr ? p : u""); };
    switch (KindOf(f)) {
    case genEditKind:
        w.Number(u"edit.limit", a.limit);
        w.Case(u"edit.case", f & Bit(31), f & Bit(30));
        w.Text(u"edit.format", text(a.editFormat));
        w.Raw(u"edit.focusrectangle=no edit.autoselect=no ");
        w.Yes(u"edit.password", f & Bit(28));
        w.Yes(u"edit.required", f & Bit(19));
        w.Yes(u"edit.nilisnull", f & Bit(20));
        w.Yes(u"edit.autohscroll", f & Bit(27));
        w.Yes(u"edit.autovscroll", f & Bit(26));
        w.Yes(u"edit.hscrollbar", f & Bit(25));
        w.Yes(u"edit.vscrollbar", f & Bit(24));
        w.Yes(u"edit.displayonly", f & Bit(21));
        w.Yes(u"edit.codetable", f & Bit(23));
        w.Yes(u"edit.validatecode", f & Bit(22));
        break;
    case genInkEditKind:
        w.Number(u"inkedit.limit", a.limit);
        w.Raw(u"inkedit.focusrectangle=no inkedit.autoselect=no ");
        w.Yes(u"inkedit.required", f & Bit(19));
        w.Yes(u"inkedit.nilisnull", f & Bit(20));
        w.Yes(u"inkedit.hscrollbar", f & Bit(25));
        w.Yes(u"inkedit.vscrollbar", f & Bit(24));
        w.Yes(u"inkedit.displayonly", f & Bit(21));
        break;
    case genDropDownListKind: WriteDropDownList(w, a.limit, f, false); break;
    // A check box gets no settings on this path.
    case genCheckBoxKind: break;
    case genDropDownReportKind:
        // Tested before the first write, so that a drop-down report is written with all three
        // names or not at all.
        if (!IsWord(text(a.reportName)) || !IsWord(text(a.displayColumn)) || !IsWord(text(a.dataColumn))) break;
        w.Word(u"ddlx.name", text(a.reportName));
        w.Word(u"ddlx.displaycolumn", text(a.displayColumn));
        w.Word(u"ddlx.datacolumn", text(a.dataColumn));
        w.Number(u"ddlx.percentwidth", a.percentWidth);
        w.Number(u"ddlx.limit", a.limit);
        // Unlike WriteDropDownReport, this writes bit 20 as autoretrieve and leaves out the number
        // of lines.
        w.YesNo(u"ddlx.allowedit", f & Bit(31));
        w.YesNo(u"ddlx.useasborder", f & Bit(21));
        w.Case(u"ddlx.case", f & Bit(27), f & Bit(26));
        w.Yes(u"ddlx.required", f & Bit(22));
        w.Yes(u"ddlx.nilisnull", f & Bit(23));
        w.Yes(u"ddlx.autohscroll", f & Bit(30));
        w.YesNo(u"ddlx.autoretrieve", f & Bit(20));
        w.Yes(u"ddlx.hsplitscroll", f & Bit(24));
        w.Yes(u"ddlx.hscrollbar", f & Bit(25));
        w.Yes(u"ddlx.vscrollbar", f & Bit(29));
        w.Yes(u"ddlx.showlist", f & Bit(28));
        break;
    case genRadioButtonsKind:
        w.Number(u"radiobuttons.columns", a.limit);
        w.Yes(u"radiobuttons.lefttext", f & Bit(31));
        w.YesNo(u"radiobuttons.scale", f & Bit(29));
        w.YesNo(u"radiobuttons.3d", f & Bit(30));
        break;
    case genEditMaskKind:
        w.Yes(u"editmask.required", f & Bit(31));
        w.Yes(u"editmask.autoskip", f & Bit(30));
        w.Yes(u"editmask.readonly", f & Bit(28));
        w.Yes(u"editmask.codetable", f & Bit(27));
        w.Yes(u"editmask.spin", f & Bit(29));
        w.Yes(u"editmask.useformat", f & Bit(26));
        w.Yes(u"editmask.ddcalendar", f & Bit(25));
        if (text(a.editFormat).empty()) w.Raw(u"editmask.mask=\" \" ");
        else w.Text(u"editmask.mask", text(a.editFormat));
        // The spin range again comes from displayColumn, here written even when empty. The
        // increment depends on the spin bit, where WriteEditMask goes by a limit other than 0.
        w.Text(u"editmask.spinrange", text(a.displayColumn));
        if (f & Bit(29)) w.Number(u"editmask.spinincr", a.limit);
        w.Raw(u"editmask.focusrectangle=no ");
        break;
    default: break;
    }
}
