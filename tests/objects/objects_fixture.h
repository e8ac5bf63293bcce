// Object tests: a compiled report, its graphic object records by band, and
// Describe and Modify on an object through a syntax context of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "definition/band_definition.h"
#include "definition/syntax_context.h"
#include "definition/syntax_fixture.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

// A table of five columns: id long, name char(30), salary decimal(2), hired
// datetime, start time; and the bands every report has.
inline std::u16string ObjectsReport(const char* objects, const char* lorvantine = "units=1") {
    std::string s = "release 10;\nlorvantine(" + std::string(lorvantine) + ")\n";
    s += "header(height=20)\ndetail(height=20)\n";
    s += "table(column=(type=long key=yes name=id dbname=\"emp.id\")\n"
         " column=(type=char(30) name=name dbname=\"emp.name\")\n"
         " column=(type=decimal(2) name=salary dbname=\"emp.salary\")\n"
         " column=(type=datetime name=hired dbname=\"emp.hired\")\n"
         " column=(type=time name=start dbname=\"emp.start\")\n"
         " retrieve=\"SELECT id, name, salary, hired, start FROM emp\")\n";
    s += objects;
    s += "\n";
    return text16::FromUtf8(s);
}

// The n-th record (0-based) of a band's list, or null.
inline GobDefinition* NthGob(const BandDefinition* band, int n) {
    GobDefinition* r = band != nullptr ? band->firstGob : nullptr;
    for (; r != nullptr && n > 0; --n) {
        r = r->next;
    }
    return r;
}

inline int CountGobs(const BandDefinition* band) {
    int n = 0;
    for (GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) {
        ++n;
    }
    return n;
}

// A syntax context over an instance for Describe and Modify.
class ObjectRequest {
public:
    explicit ObjectRequest(LXInstance* instance) {
        ctx_.pool = instance->pool;
        ctx_.owner = shPoolOwnerCreate(instance->pool, "object test");
        ctx_.instance = instance;
    }
    ~ObjectRequest() { shPoolOwnerDestroy(ctx_.pool, ctx_.owner); }
    ObjectRequest(const ObjectRequest&) = delete;
    ObjectRequest& operator=(const ObjectRequest&) = delete;

    // The answer, or "!" when the object did not answer.
    std::string Describe(LXGob* gob, const char16_t* attribute) {
        Reset();
        int result = gob->Describe(&ctx_, attribute);
        return result == 0 ? text16::ToUtf8(Out()) : "!";
    }
    // Modify with the value text as the request would carry it.
    int Modify(LXGob* gob, const char16_t* attribute, const char16_t* value) {
        Reset();
        ctx_.lexer = shLexerCreate(ctx_.pool, ctx_.owner, value);
        return gob->Modify(&ctx_, attribute);
    }
    // The first error of the requests so far, "" when none.
    std::string Error() const { return text16::ToUtf8(ctx_.firstError); }
    std::string Write(LXGob* gob) {
        Reset();
        gob->WriteSyntax(&ctx_);
        return text16::ToUtf8(Out());
    }

private:
    void Reset() {
        ctx_.outText = nullptr;
        ctx_.outCapacity = 0;
        ctx_.outLength = 0;
    }
    std::u16string Out() const {
        return ctx_.outText != nullptr ? std::u16string(ctx_.outText, size_t(ctx_.outLength)) : std::u16string();
    }
    SyntaxContext ctx_{};
};

// The written syntax of the header band's first object in a report of the
// element, "" (and a failed test) when the report does not compile.
inline std::string WriteFirstHeaderObject(const std::string& element) {
    Compiled report(ObjectsReport(element.c_str()));
    EXPECT_TRUE(report.ok()) << element << " " << report.Error();
    if (!report.ok()) return "";
    std::unique_ptr<LXGob> gob(NewGobForDefinition(report.instance, report.instance->headerBands->firstGob));
    ObjectRequest request(report.instance);
    return gob != nullptr ? request.Write(gob.get()) : "";
}
