// Parameter markers of PostgreSQL statements: any text with a list of named
// records is rewritten to $n markers or refused; it never crashes, never
// names a record beyond the list, and without a list leaves the text as it is.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/db/pg_internal.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = text16::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    static shPool* pool = shPoolCreateSized("pg marker fuzz");
    static shTransaction* t = new shTransaction{};
    static shList* list = nullptr;
    if (!list) {
        t->pool = pool;
        list = shListCreate(pool, nullptr);
        const char16_t* names[] = {u":a", u":b", u":1", u":name"};
        for (const char16_t* n : names) {
            auto* p = static_cast<BoundParam*>(shPoolAllocZero(pool, sizeof(BoundParam)));
            for (size_t k = 0; n[k]; ++k) p->name[k] = n[k];
            p->dbType = shDbTypeText;
            p->data = shPoolStrDup(pool, std::u16string(u"v'\\"));
            p->length = 3;
            shListAppend(list, p);
        }
    }
    std::string sql;
    lvdb::PgParams params;
    t->status = 0;
    if (lvdb::PgBindText(t, text, list, &sql, &params)) {
        if (params.size() > 4 || params.isNull.size() != params.size() || params.types.size() != params.size())
            std::abort();
    } else if (t->status == 0) {
        std::abort();  // a refusal always says why
    }
    std::string plain;
    if (text.find(u'\0') == std::u16string::npos) {
        if (!lvdb::PgBindText(t, text, nullptr, &plain, &params) || plain != text16::ToUtf8(text) || params.size())
            std::abort();
    }
    return 0;
}
