// The entry of liblorvantine.so behind "generate --style crosstab": a
// crosstab report for a select and the crosstab's columns, rows and values
// lists. The select's rows are retrieved once to find the column groups of
// a static crosstab; a dynamic one finds them again at every retrieve. The
// generated report recalculates its cells from the select whenever it
// retrieves.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/instance.h"
#include "core/instance_services.h"
#include "core/syntax_escape.h"
#include "definition/describe_entry.h"
#include "host/entry_failure.h"
#include "host/render_pages.h"
#include "host/run_database.h"
#include "host/shutdown.h"
#include "host/utf8_source.h"
#include "lorvantine.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_generate.h"
#include "styles/gen_database.h"
#include "styles/gen_entries.h"

namespace {

struct CrosstabRequest {
    bool dynamic;
    std::string text;  // the crosstab report's source
    std::string warning;
};

// With the source report's rows in: the crosstab report made from them and
// written as source.
int MakeCrosstab(LXInstance* source, void* context, char* message, size_t capacity) {
    auto* request = static_cast<CrosstabRequest*>(context);
    std::u16string why;
    LXInstance* report = request->dynamic ? CrossTabDefDynamic(source, &why) : CrossTabDef(source, &why);
    if (report == nullptr) {
        CopyOut(text16::ToUtf8(why), message, capacity);
        return 1;
    }
    request->warning = text16::ToUtf8(why);
    char16_t* syntax = DescribeInstance(report, u"lorvantine.syntax");
    if (syntax != nullptr) {
        request->text = text16::ToUtf8(syntax);
        shPoolFree(report->pool, syntax);
    }
    Services().destroyInstance(report);
    if (request->text.empty()) {
        CopyOut("the crosstab report could not be written", message, capacity);
        return 1;
    }
    return 0;
}

void AppendList(std::u16string* out, const char16_t* name, const char* list) {
    *out += name;
    *out += u"=\"";
    EscapeSyntaxText(out, text16::FromUtf8(list));
    *out += u"\" ";
}

}  // namespace

extern "C" int lvGenerateCrosstab(const char* database, const char* select, const char* columns, const char* rows,
                                  const char* values, int dynamic, char** text, char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    CopyOut(std::string(), message, capacity);
    if (text != nullptr) *text = nullptr;
    try {
        if (text == nullptr || select == nullptr || columns == nullptr || rows == nullptr || values == nullptr) {
            CopyOut("a crosstab needs a select and its columns, rows and values", message, capacity);
            return 1;
        }
        // The source report: the select's columns as the database
        // describes them, and the crosstab's definition.
        std::string why;
        shTransaction* t = OpenRunDatabase(database, true, &why);
        if (t == nullptr) {
            CopyOut(why, message, capacity);
            return 1;
        }
        TransactionGenDatabase db(t);
        GenRequest request;
        request.database = &db;
        request.source = text16::FromUtf8(select);
        std::u16string source, error;
        bool ok = GenerateFromSQL(request, &source, &error);
        shDbRelease(t);
        if (!ok) {
            CopyOut(text16::ToUtf8(error), message, capacity);
            return 1;
        }
        source += u"\r\ncrosstab(band=foreground ";
        AppendList(&source, u"columns", columns);
        AppendList(&source, u"rows", rows);
        AppendList(&source, u"values", values);
        source += u")\r\n";
        std::string utf8 = text16::ToUtf8(source);
        CrosstabRequest made{dynamic != 0, {}, {}};
        int rc = RunRetrievedReport(utf8.c_str(), utf8.size(), database, nullptr, nullptr, 0, MakeCrosstab, &made,
                                    message, capacity, nullptr, nullptr);
        if (rc != 0) return 1;
        CopyOut(made.warning, message, capacity);
        *text = static_cast<char*>(std::malloc(made.text.size() + 1));
        if (*text == nullptr) {
            CopyOut("out of memory", message, capacity);
            return 1;
        }
        std::memcpy(*text, made.text.c_str(), made.text.size() + 1);
        return 0;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}
