// The client model a page's control script carries: columns, column
// objects and computed fields, and the client functions of their
// expressions.
#include "web/client_model.h"

#include "core/instance.h"
#include "platform/shr/code_table_text.h"
#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "platform/shr/text16.h"
#include "web/expr_script.h"
#include "web/html_escape.h"
#include "web/template_args.h"
#include "web/web_gen_args.h"

namespace {

// A format constant as a script string literal.
std::u16string QuotedFormat(const char16_t* text) {
    // A null text gives an empty script string, two double quotes with nothing between them. That
    // differs from the bare word null, which the callers in this file use for having no format at
    // all.
    std::u16string out = u"\"";
    EscapeScriptString(&out, text != nullptr ? text : u"");
    out += u"\"";
    return out;
}

// The text compared still carries its double quotes, so the bare word null or the name of a format
// function never matches here.
bool IsGeneralFormat(const std::u16string& quoted) { return text16::EqualNoCase(quoted, u"\"[general]\""); }

}  // namespace

// The required bit sits in a different place for each group of edit styles, so the style code must
// be picked first. Bit 0x400000, for one, means required under the two drop-down codes, but under
// colStyleEdit it chooses a code table check in DefineColumn.
bool WebColumnRequired(uint32_t editStyle) {
    switch (editStyle & colStyleMask) {
    case colStyleEdit:
    case colStyleInkEdit: return (editStyle & 0x80000u) != 0;
    case colStyleDdlb:
    case colStyleDdlx: return (editStyle & 0x400000u) != 0;
    case colStyleEditMask: return (editStyle & 0x80000000u) != 0;
    default: return false;
    }
}

void WebClientModel::IncludeScriptSections(std::u16string* out, const std::vector<const char16_t*>& names) {
    args_->Init(-1, -1, nullptr, 0);
    for (const char16_t* name : names) page_->IncludeScriptSection(out, name);
}

// The expression is translated before anything is written, so a failure leaves only script
// comments in the output. The returned text is pasted into script as it is: either a function name
// or the literal null. On return the shared arguments still point at strings local to this call,
// so a caller must reset them with Init before its next expansion.
std::u16string WebClientModel::WriteExpressionFunction(std::u16string* out, const char16_t* objectName,
                                                       const char16_t* attributeName, AttrExpr* expression,
                                                       int kind) {
    if (expression == nullptr) return u"null";
    const std::u16string object = objectName != nullptr ? objectName : u"no_name";
    ExprScriptTranslator translator(instance_, settings_ != nullptr && settings_->javaScript40 != 0);
    ScriptSectionList needed;
    const std::u16string* body = translator.Translate(kind, expression, u"result", &needed);
    if (body == nullptr) {
        // The line end closes the script comment; without it, whatever is written next would
        // become part of the comment.
        out->append(u"// could not generate " + std::u16string(attributeName) + u" expression function for " +
                    object + u"\r\n");
        ExprScriptTranslator::WriteSourceComment(out, expression);
        return u"null";
    }
    const std::u16string statements = *body;
    // The sections the translated body relies on go out ahead of the function itself. This call
    // also resets the shared arguments, so the function's own arguments are set only afterwards.
    IncludeScriptSections(out, needed);
    const char16_t* control = settings_ != nullptr && settings_->objectName != nullptr ? settings_->objectName : u"";
    // With the control name dw, the object total and the attribute compute, the name is
    // dw_total_compute. Without settings or a control name it starts with the underscore:
    // _total_compute.
    const std::u16string name = std::u16string(control) + u"_" + object + u"_" + attributeName;
    args_->Init(-1, -1, nullptr, 0);
    args_->body = statements.c_str();
    args_->text = name.c_str();
    page_->ExpandInto(out, u"ExprFunction");
    return name;
}

// The order of the writes matters. Helper sections and the validation functions must be in the
// text before ColumnCreation is expanded, because that section opens a statement which the lines
// after it finish. Anything written in between would land inside the statement's argument list.
void WebClientModel::WriteColumnCreation(std::u16string* out, int column) {
    TableData* table = instance_ != nullptr ? instance_->tableData : nullptr;
    // Slot 0 is not a column. With a slotCount of 4, the columns 1 to 3 are accepted.
    if (table == nullptr || column < 1 || column >= table->slotCount) return;
    ColumnDesc& c = table->columns[column];
    if (c.id == 0 || c.name == nullptr || c.name[0] == 0) return;
    // The statement continues its section: without the section, none.
    if (!page_->HasSection(u"ColumnCreation")) return;
    std::u16string& text = *out;
    const char16_t* parse = u"null";
    const char16_t* test = u"null";
    auto include = [&](const char16_t* a, const char16_t* b) {
        args_->Init(-1, -1, nullptr, 0);
        page_->IncludeScriptSection(&text, a);
        if (b != nullptr) page_->IncludeScriptSection(&text, b);
    };
    // A type without a case keeps null for both functions and includes no section, yet its column
    // is still created.
    switch (c.type) {
    case colTypeString:
        include(u"StringManagement", u"LX_FormatString");
        parse = u"LX_StringParse";
        test = u"LX_IsString";
        break;
    case colTypeNumber:
    case colTypeDecimal:
    case colTypeReal:
        include(u"NumberManagement", u"LX_FormatNumber");
        // A decimal keeps digits a double would change.
        parse = c.type == colTypeDecimal ? u"LX_DecimalParse" : u"LX_FloatParse";
        test = u"LX_IsNumber";
        break;
    case colTypeDateTime:
    case colTypeTimestamp:
        include(u"DatetimeManagement", nullptr);
        parse = u"LX_DatetimeItemParse";
        test = u"LX_IsDatetimeItem";
        break;
    case colTypeDate:
        include(u"DatetimeManagement", nullptr);
        parse = u"LX_DateParse";
        test = u"LX_IsDate";
        break;
    case colTypeTime:
        include(u"DatetimeManagement", nullptr);
        parse = u"LX_TimeParse";
        test = u"LX_IsTime";
        break;
    case colTypeLong:
    case colTypeULong:
        include(u"NumberManagement", u"LX_FormatNumber");
        parse = u"LX_IntParse";
        // Signed and unsigned integers are parsed alike; only the test differs.
        test = c.type == colTypeLong ? u"LX_IsNumber" : u"LX_IsNonNegativeNumber";
        break;
    default: break;
    }
    const std::u16string validate = WriteExpressionFunction(&text, c.name, u"validate", c.validation, kScriptBoolean);
    const std::u16string message =
        WriteExpressionFunction(&text, c.name, u"validateMsg", c.validationMsg, kScriptString);
    // The two calls above leave their own values in the shared arguments, so these are reset
    // before the section is expanded.
    args_->Init(-1, column, nullptr, 0);
    page_->ExpandInto(&text, u"ColumnCreation");
    // This completes the argument list the section left open. A long column qty without
    // validation, whose object is also named qty, adds
    // 'qty',LX_IntParse,LX_IsNumber,null,null,null,'qty'); and a line end. The first two of those
    // nulls are the validation and message functions, the third is fixed.
    text += u"'";
    EscapeScriptString(&text, c.name);
    text += u"'," + std::u16string(parse) + u"," + test + u"," + validate + u"," + message + u",null,";
    if (c.object != nullptr && c.object->name != nullptr) {
        text += u"'";
        EscapeScriptString(&text, c.object->name);
        text += u"'";
    } else {
        text += u"null";
    }
    text += u");\r\n";
    // The dependent objects follow only now, when the column's statement is closed, since each may
    // write functions and statements of its own. Kinds other than columns and computed fields are
    // passed over.
    for (ColumnDependency* d = c.displayObjects; d != nullptr; d = d->next) {
        if (d->object == nullptr) continue;
        const int kind = d->object->kind & 0xFF;
        if (kind == gobColumn)
            DefineColumn(&text, column, d->object);
        else if (kind == gobCompute)
            DefineCompute(&text, column, d->object);
    }
}

// The first call for an object on a page writes its full definition, and each call then adds the
// link to dependentColumn. The two column numbers can differ: the definition uses co->column, the
// column the object shows, while dependentColumn is the one whose change reaches it. Bind must
// have supplied both an instance and settings before this runs.
void WebClientModel::DefineColumn(std::u16string* out, int dependentColumn, GobDefinition* object) {
    auto* co = static_cast<ColumnDefinition*>(object);
    TableData* table = instance_->tableData;
    const char16_t* name = object->name != nullptr ? object->name : u"no_name";
    if (defined_.count(object) == 0) {
        const uint32_t style = co->editStyle;
        const uint32_t code = style & colStyleMask;
        // All three stay null when client formatting is off, and the object is still defined with
        // them.
        std::u16string display = u"null", edit = u"null", function = u"null";
        if (settings_->clientFormatting) {
            const int type = co->column > 0 && co->column < table->slotCount ? table->columns[co->column].type : 0;
            const char16_t* fallback = nullptr;
            switch (type) {
            case colTypeNumber: case colTypeDecimal: case colTypeReal: case colTypeLong: case colTypeULong:
                function = u"LX_FormatNumber";
                break;
            case colTypeDateTime:
            case colTypeTimestamp:
                function = u"LX_FormatDate";
                fallback = u"[SHORTDATE] [TIME]";
                break;
            case colTypeDate:
                function = u"LX_FormatDate";
                fallback = u"[SHORTDATE]";
                break;
            case colTypeTime:
                function = u"LX_FormatDate";
                fallback = u"[TIME]";
                break;
            default: function = u"LX_FormatString"; break;
            }
            // An expression makes this write a function into the output and return its name, while
            // a constant only gives a quoted string. It must therefore run before DefineColumnGob
            // is expanded, and just once for each attribute.
            auto format = [&](AttrExpr* holder, const char16_t* attribute) -> std::u16string {
                if (holder == nullptr) return u"null";
                if (holder->tree != nullptr) return WriteExpressionFunction(out, name, attribute, holder, kScriptFormat);
                const char16_t* constant = holder->textConstant != nullptr ? holder->textConstant : holder->text;
                return constant != nullptr ? QuotedFormat(constant) : u"null";
            };
            AttrExpr* editFormat = nullptr;
            if (code == colStyleEdit && co->styleSettings != nullptr)
                editFormat = static_cast<EditSettings*>(co->styleSettings)->format;
            else if (code == colStyleEditMask && co->styleSettings != nullptr)
                editFormat = static_cast<EditMaskSettings*>(co->styleSettings)->mask;
            if (code == colStyleEdit || code == colStyleEditMask) edit = format(editFormat, u"editformat");
            const bool maskWithoutFormat = code == colStyleEditMask && (style & 0x04000000u) == 0;
            // Without bit 0x04000000 an edit mask also serves as the display format. The finished
            // edit text is reused rather than built again, so a mask given by an expression does
            // not get a second function.
            display = maskWithoutFormat ? edit : format(co->format, u"dispformat");
            // A date-time or time shown in the default display shows as the
            // server shows it (its fraction of a second; a date-time at
            // midnight as its date), and without an edit format of its own
            // it is typed as freely as the server reads it.
            const bool dateTimeOrTime = type == colTypeDateTime || type == colTypeTimestamp || type == colTypeTime;
            // A time column whose display format is [time], in any letter case, counts as exact,
            // and so does one with no format. A plain date column never does, although it has a
            // fallback too.
            const bool exact =
                dateTimeOrTime && (display == u"null" || text16::EqualNoCase(display, QuotedFormat(fallback)));
            if (exact) function = u"LX_FormatDateExact";
            for (std::u16string* f : {&display, &edit}) {
                // An exact column without an edit format keeps null there, while its missing
                // display format still becomes the fallback. A plain date column gets
                // "[SHORTDATE]" for its display, and for its edit format as well.
                if (*f == u"null" && fallback != nullptr && !(exact && f == &edit)) *f = QuotedFormat(fallback);
                // For strings the general format is the same as no format. Number columns keep it,
                // unlike the computed fields in DefineCompute.
                if (function == u"LX_FormatString" && IsGeneralFormat(*f)) *f = u"null";
            }
            args_->Init(-1, -1, nullptr, 0);
            // LX_FormatDateExact is requested through the LX_FormatDate section, not under its own
            // name.
            page_->IncludeScriptSection(out, exact ? u"LX_FormatDate" : function.c_str());
        }
        LXHTMLTemplateArgs& a = *args_;
        a.Init(-1, co->column, name, 0);
        a.numbers[0] = co->rowInDetail;
        a.numbers[1] = page_->GetBandKind(object->band);
        // The arguments borrow the buffers of these local strings, so the strings must stay
        // unchanged until DefineColumnGob has been expanded.
        a.text = function.c_str();
        a.displayFormat = display.c_str();
        a.editFormat = edit.c_str();
        a.flags[0] = WebColumnRequired(style);
        // The same flag is fed from different bits: flags[1] comes from 0x100000 for an edit or
        // ink edit but from 0x800000 for colStyleDdlx. A bit may only be read under its own style
        // code.
        switch (code) {
        case colStyleEdit: {
            auto* e = static_cast<EditSettings*>(co->styleSettings);
            a.autoSelect = (style & 0x20000000u) != 0;
            a.flags[1] = (style & 0x100000u) != 0;
            a.flags[2] = e != nullptr && e->focusRectangle != 0;
            break;
        }
        case colStyleInkEdit:
            a.autoSelect = (style & 0x20000000u) != 0;
            a.flags[1] = (style & 0x100000u) != 0;
            break;
        case colStyleEditMask: {
            auto* m = static_cast<EditMaskSettings*>(co->styleSettings);
            a.autoSelect = 1;
            a.flags[2] = m != nullptr && m->focusRectangle != 0;
            a.flags[3] = (style & 0x2000000u) != 0;
            break;
        }
        case colStyleDdlx: a.flags[1] = (style & 0x800000u) != 0; break;
        default: break;
        }
        page_->ExpandInto(out, u"DefineColumnGob");
        // An edit with a code table shows and checks display and data values.
        const ColumnDesc* desc = co->column > 0 && co->column < table->slotCount ? &table->columns[co->column] : nullptr;
        if (code == colStyleEdit && (style & 0x800000u) != 0 && desc != nullptr && desc->values != nullptr) {
            args_->Init(-1, -1, nullptr, 0);
            page_->IncludeScriptSection(out, u"LX_ShowCodeTableDisplayValue");
            const std::vector<CodeTablePair> pairs = ParseCodeTableText(desc->values);
            for (size_t i = 0; i < pairs.size(); ++i) {
                std::u16string shown, data;
                EscapeScriptString(&shown, pairs[i].display);
                // An entry without a data part stands for itself: its display text is written as
                // the data value too.
                EscapeScriptString(&data, pairs[i].hasData ? pairs[i].data : pairs[i].display);
                args_->Init(-1, co->column, name, 0);
                args_->numbers[0] = int32_t(i);
                args_->displayFormat = shown.c_str();
                args_->editFormat = data.c_str();
                page_->ExpandInto(out, u"ColumnClassDisplayAndDataValues");
            }
            args_->Init(-1, co->column, name, 0);
            args_->displayFormat = (style & 0x400000u) != 0 ? u"LX_IsValidDisplayOrDataValue" : u"null";
            page_->ExpandInto(out, u"CodeTableFunctions");
        }
        defined_.insert(object);
    }
    // An object reached from columns 2 and 5 gets one definition and two of these links.
    args_->Init(-1, dependentColumn, name, 0);
    page_->ExpandInto(out, u"DependentColumn");
}

// The field is recorded as defined only when its expression becomes a client function. Otherwise
// the method leaves without definition or link, IsDefined stays false, and a later column that
// reaches the field tries again.
void WebClientModel::DefineCompute(std::u16string* out, int dependentColumn, GobDefinition* object) {
    if (settings_ == nullptr || !settings_->clientComputedFields) return;
    auto* cd = static_cast<ComputeDefinition*>(object);
    const char16_t* name = object->name != nullptr ? object->name : u"no_name";
    if (defined_.count(object) == 0) {
        const ExprNode* tree = cd->expression != nullptr ? cd->expression->tree : nullptr;
        const int dataType = cd->format != nullptr ? cd->format->dataType : 0;
        // The expression's own result type comes first; the data type kept with the format is
        // asked only when there is no tree or the tree has no type.
        ExprType type = tree != nullptr ? ExprResultType(tree) : exprUntyped;
        if (type == exprUntyped) {
            // An aggregate's value: the type its column data type names.
            switch (dataType) {
            case colTypeNumber: type = exprNumber; break;
            case colTypeDecimal: type = exprDecimal; break;
            case colTypeDate: case colTypeDateTime: type = exprDate; break;
            case colTypeTime: type = exprTime; break;
            case colTypeString: type = exprString; break;
            default: break;
            }
        }
        const char16_t* function = nullptr;
        const char16_t* fallback = nullptr;
        int kind = kScriptBoolean;
        bool general = false;
        switch (type) {
        case exprBoolean: function = u"LX_FormatString"; general = true; break;
        case exprNumber:
        case exprDecimal: function = u"LX_FormatNumber"; kind = kScriptNumber; general = true; break;
        case exprString:
        case exprBitmap: function = u"LX_FormatString"; kind = kScriptString; general = true; break;
        case exprTime: function = u"LX_FormatDate"; fallback = u"[TIME]"; kind = kScriptDate; break;
        case exprDate:
            function = u"LX_FormatDate";
            // exprDate covers dates and date-times alike, so the data type decides whether the
            // fallback also shows the time.
            fallback = dataType == colTypeDate ? u"[SHORTDATE]" : u"[SHORTDATE] [TIME]";
            kind = kScriptDate;
            break;
        default: break;
        }
        const std::u16string compute = WriteExpressionFunction(out, name, u"compute", cd->expression, kind);
        if (compute == u"null") return;  // stays static text
        std::u16string format = u"null", formatFunction = u"null";
        if (settings_->clientFormatting && function != nullptr) {
            AttrExpr* f = cd->format;
            if (f != nullptr && f->tree != nullptr) {
                format = WriteExpressionFunction(out, name, u"dispformat", f, kScriptFormat);
            } else if (f != nullptr && (f->textConstant != nullptr || f->text != nullptr)) {
                format = QuotedFormat(f->textConstant != nullptr ? f->textConstant : f->text);
            }
            // A format expression that could not be translated has come back as null, so a date or
            // time then takes the fallback just as if it had no format.
            if (format == u"null" && fallback != nullptr) format = QuotedFormat(fallback);
            if (general && IsGeneralFormat(format)) format = u"null";
            // The format function is named and included only along with a format. A number shown
            // as [general] therefore passes null for both.
            if (format != u"null") {
                formatFunction = function;
                args_->Init(-1, -1, nullptr, 0);
                page_->IncludeScriptSection(out, function);
            }
        }
        LXHTMLTemplateArgs& a = *args_;
        a.Init(-1, -1, name, 0);
        a.numbers[1] = page_->GetBandKind(object->band);
        a.body = compute.c_str();
        a.text = formatFunction.c_str();
        a.displayFormat = format.c_str();
        page_->ExpandInto(out, u"DefineComputeGob");
        defined_.insert(object);
    }
    args_->Init(-1, dependentColumn, name, 0);
    page_->ExpandInto(out, u"DependentCompute");
}
