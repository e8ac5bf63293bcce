// Fetching over SQLite and PostgreSQL: a value whose conversion into its
// binding does not come back unchanged carries the database's own form (and
// only such a value), and a decimal is rounded to the binding's places but
// never loses a digit silently beyond them.
#include "pg_fixture.h"

namespace {

struct Fetched {
    int32_t status = 0;
    std::string value;  // the converted value as text ("null" for null)
    int kind = 0;       // the form's kind
    std::string form;   // the form's bytes (numbers as text)
    std::string error;
};

class FetchForms : public PgTest {
protected:
    shTransaction* Sqlite() {
        shTransaction* t = DbTest::Connect(u"forms.db");
        EXPECT_EQ(t->status, 0) << Error(t);
        return t;
    }
    // One value of a one-row select, fetched into the binding.
    Fetched One(shTransaction* t, const std::string& select, int32_t bindType, int32_t decimals = -1) {
        Fetched f;
        std::u16string sql = text16::FromUtf8(select);
        shDbPrepare(t, sql.c_str(), 1);
        shDbDescribeResult(t, 0, nullptr);
        if (t->status != 0) return {t->status, "", 0, "", Error(t)};
        shResultColumn* c = Col(t, 0);
        c->bindType = bindType;
        c->decimals = decimals;
        c->bufferLength = 80;
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        f.status = t->status;
        f.error = Error(t);
        if (t->status == 0) {
            f.value = ValueText(*c);
            f.kind = c->formKind;
            if (c->formKind == shDbFormInteger) {
                int64_t i;
                std::memcpy(&i, c->form, 8);
                f.form = std::to_string(i);
            } else if (c->formKind == shDbFormReal) {
                double d;
                std::memcpy(&d, c->form, 8);
                char b[40];
                std::snprintf(b, sizeof b, "%.17g", d);
                f.form = b;
            } else if (c->formKind != 0) {
                f.form.assign(reinterpret_cast<const char*>(c->form), size_t(c->formLength));
            }
        }
        shDbCloseCursor(t);
        return f;
    }
    static std::string ValueText(const shResultColumn& c) {
        if (shDbIndicator(c) < 0) return "null";
        switch (c.bindType) {
        case shDbTypeText: return text16::ToUtf8(TextOf(&c));
        case shDbTypeDouble: return Number(ValueOf<double>(&c));
        case shDbTypeReal: return Number(ValueOf<float>(&c));
        case shDbTypeLong: return std::to_string(ValueOf<int32_t>(&c));
        case shDbTypeDecimal: {
            char16_t text[64];
            shDecimalToText(ValueOf<shDecimal>(&c), text, 64);
            return text16::ToUtf8(text);
        }
        default: {
            shDateTime d = ValueOf<shDateTime>(&c);
            return std::to_string(d.year + 1900) + "-" + std::to_string(d.month + 1) + "-" + std::to_string(d.day) +
                   " " + std::to_string(d.hour) + ":" + std::to_string(d.minute);
        }
        }
    }
    static std::string Number(double d) {
        char b[40];
        std::snprintf(b, sizeof b, "%.17g", d);
        return b;
    }
};

struct FormCase {
    const char* select;
    int32_t bindType;
    int kind;          // the form expected (0: none)
    const char* form;  // its bytes, numbers as text
};

// Values that come back as they are carry no form; the others carry the
// stored value exactly.
TEST_F(FetchForms, OnlyValuesThatDoNotComeBackCarryTheirForm) {
    const FormCase sqlite[] = {
        {"SELECT 'abc'", shDbTypeText, 0, ""},
        {"SELECT 'caf\xC3\xA9'", shDbTypeText, 0, ""},
        {"SELECT 5", shDbTypeLong, 0, ""},
        {"SELECT 5", shDbTypeDouble, 0, ""},
        {"SELECT 5", shDbTypeText, shDbFormInteger, "5"},
        {"SELECT 9007199254740993", shDbTypeDouble, shDbFormInteger, "9007199254740993"},
        {"SELECT 0.1", shDbTypeDouble, 0, ""},
        {"SELECT 0.1", shDbTypeReal, shDbFormReal, "0.10000000000000001"},
        {"SELECT 1.5", shDbTypeDecimal, 0, ""},
        {"SELECT '1.50'", shDbTypeDecimal, shDbFormText, "1.50"},
        {"SELECT '2024-02-29 10:00:00'", shDbTypeDateTime, 0, ""},
        {"SELECT '2024-02-29 10:00:00.250'", shDbTypeDateTime, 0, ""},
        {"SELECT '2024-02-29T10:00'", shDbTypeDateTime, shDbFormText, "2024-02-29T10:00"},
        {"SELECT '2024-02-29'", shDbTypeDate, 0, ""},
        {"SELECT '23:59'", shDbTypeTime, shDbFormText, "23:59"},
        {"SELECT 'a' || char(0) || 'b'", shDbTypeText, shDbFormText, std::string("a\0b", 3).c_str()},
        {"SELECT 'a' || char(9) || 'b\\'", shDbTypeText, 0, ""},
        {"SELECT CAST(X'6180' AS TEXT)", shDbTypeText, shDbFormText, ""},
        {"SELECT 5.0", shDbTypeLong, 0, ""},
        {"SELECT '2024-02-29T10:00:00'", shDbTypeDateTime, shDbFormText, ""},
        {"SELECT '2024-02-29 10:00+02'", shDbTypeDateTime, shDbFormText, ""},
        {"SELECT '2024-02-29 10:00:00Z'", shDbTypeDateTime, shDbFormText, ""},
        {"SELECT '2024-02-29 10:00:00'", shDbTypeDate, shDbFormText, ""},
        {"SELECT '0999-12-31 23:59:59'", shDbTypeDateTime, 0, ""},
    };
    const FormCase pg[] = {
        {"SELECT 'abc'::text", shDbTypeText, 0, ""},
        {"SELECT 5::int4", shDbTypeLong, 0, ""},
        {"SELECT 5::int8", shDbTypeDouble, 0, ""},
        {"SELECT 9007199254740993::int8", shDbTypeDouble, shDbFormText, "9007199254740993"},
        {"SELECT 5::int8", shDbTypeDecimal, 0, ""},
        {"SELECT 5.00::numeric(10,2)", shDbTypeLong, 0, ""},
        {"SELECT 12345678901234567890.1234567890::numeric(30,10)", shDbTypeDouble, 0, ""},
        {"SELECT 0.1::float8", shDbTypeDouble, 0, ""},
        {"SELECT 0.1::float4", shDbTypeDouble, shDbFormText, "0.1"},
        {"SELECT 1.50::numeric(10,2)", shDbTypeDecimal, 0, ""},
        {"SELECT '2024-02-29 10:00:00'::timestamp", shDbTypeDateTime, 0, ""},
        {"SELECT '2024-02-29'::date", shDbTypeDate, 0, ""},
        {"SELECT true", shDbTypeLong, shDbFormText, "t"},
    };
    shTransaction* lite = Sqlite();
    shTransaction* server = Connect();
    ASSERT_EQ(server->status, 0) << Error(server);
    for (auto [t, cases, n] : {std::tuple{lite, sqlite, std::size(sqlite)}, std::tuple{server, pg, std::size(pg)}}) {
        for (size_t i = 0; i < n; ++i) {
            const FormCase& c = cases[i];
            SCOPED_TRACE(c.select);
            Fetched f = One(t, c.select, c.bindType);
            ASSERT_EQ(f.status, 0) << f.error;
            EXPECT_EQ(f.kind, c.kind);
            if (c.kind != 0 && c.kind != shDbFormText) {
                EXPECT_EQ(f.form, c.form);
            }
        }
    }
    // A text form keeps every byte, the NUL too.
    Fetched nul = One(lite, "SELECT 'a' || char(0) || 'b'", shDbTypeText);
    EXPECT_EQ(nul.form, std::string("a\0b", 3));
    EXPECT_EQ(One(server, "SELECT 0.1::float4", shDbTypeDouble).form, "0.1");
}

// A real binding takes every value a float holds, the largest finite one
// as the database writes it included; only a value past it is refused.
TEST_F(FetchForms, RealsReachTheLargestFloat) {
    struct Case {
        const char* number;
        const char* value;  // null: refused
    } cases[] = {
        {"3.4028235e38", "3.4028234663852886e+38"},
        {"-3.4028235e38", "-3.4028234663852886e+38"},
        {"3.4028234663852886e38", "3.4028234663852886e+38"},
        {"1.17549435e-38", "1.1754943508222875e-38"},
        {"3.4028236e38", nullptr},
        {"1e39", nullptr},
    };
    shTransaction* lite = Sqlite();
    shTransaction* server = Connect();
    ASSERT_EQ(server->status, 0) << Error(server);
    for (const Case& c : cases) {
        for (bool pg : {false, true}) {
            SCOPED_TRACE(std::string(c.number) + (pg ? " (PostgreSQL)" : ""));
            // PostgreSQL refuses a real past the largest float itself.
            if (pg && c.value == nullptr) continue;
            std::string select = std::string("SELECT ") + (pg ? "'" : "") + c.number + (pg ? "'::real" : "");
            Fetched f = One(pg ? server : lite, select, shDbTypeReal);
            if (c.value == nullptr) {
                EXPECT_EQ(f.status, shDbErrConvert);
                EXPECT_NE(f.error.find("out of the range of a real"), std::string::npos) << f.error;
            } else {
                ASSERT_EQ(f.status, 0) << f.error;
                EXPECT_EQ(f.value, c.value);
            }
        }
    }
    // A float8 value past the largest float is still refused by the real.
    Fetched past = One(server, "SELECT 3.4028236e38::float8", shDbTypeReal);
    EXPECT_EQ(past.status, shDbErrConvert);
}

// Decimals are rounded to the binding's places (negative: as stored); what is
// left must fit a decimal exactly (29 digits, 28 after the point), else the
// value is refused and the message says why.
TEST_F(FetchForms, DecimalsRoundToTheirPlacesAndNeverLoseADigitSilently) {
    struct Case {
        const char* number;
        int32_t decimals;
        const char* value;  // null: refused
    } cases[] = {
        {"12.345", 2, "12.35"},
        {"-12.345", 2, "-12.35"},
        {"1e-40", 30, "0"},
        {"1e-40", -1, nullptr},
        {"0.1234567890123456789012345678901", 30, nullptr},
        {"0.1234567890123456789012345678901", 28, "0.1234567890123456789012345679"},
        {"0.00000000000000000000000000011", 28, "0.0000000000000000000000000001"},
        {"1234567890.1234567891", 10, "1234567890.1234567891"},
        {"12345678901234567890.1234567890", 10, "12345678901234567890.123456789"},
        {"12345678901234567890.1234567891", 10, nullptr},
        {"79228162514264337593543950335", 0, "79228162514264337593543950335"},
        {"79228162514264337593543950336", 0, nullptr},
    };
    shTransaction* lite = Sqlite();
    shTransaction* server = Connect();
    ASSERT_EQ(server->status, 0) << Error(server);
    for (const Case& c : cases) {
        for (bool pg : {false, true}) {
            SCOPED_TRACE(std::string(c.number) + " at " + std::to_string(c.decimals) + (pg ? " (PostgreSQL)" : ""));
            std::string select = std::string("SELECT '") + c.number + (pg ? "'::numeric" : "'");
            Fetched f = One(pg ? server : lite, select, shDbTypeDecimal, c.decimals);
            if (c.value == nullptr) {
                EXPECT_EQ(f.status, shDbErrConvert);
                EXPECT_NE(f.error.find("Column 1: the value has more digits than a decimal keeps"), std::string::npos)
                    << f.error;
            } else {
                ASSERT_EQ(f.status, 0) << f.error;
                EXPECT_EQ(f.value, c.value);
            }
        }
    }
}

}  // namespace
