// A report whose table declares retrieval arguments and a select text with
// placeholders, and helpers that build retrieval-argument lists.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "data/select.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

// One declared argument. The list flag defaults to false, so {u"s", argString} declares a scalar.
struct DeclaredArg {
    const char16_t* name;
    uint16_t type;
    bool list = false;
};

// Declares the arguments and sets the select text; in the text, ":name"
// placeholders are written as "\1" followed by the argument index digit,
// e.g. u"... WHERE a = \x01" u"0".
inline void SetSelect(LXInstance* instance, std::initializer_list<DeclaredArg> args, const std::u16string& text) {
    TableData* table = instance->tableData;
    shPool* pool = instance->pool;
    table->arguments.count = uint16_t(args.size());
    // The extra zeroed item keeps the size above zero when no arguments are declared; count leaves
    // it out.
    table->arguments.items = static_cast<TableArgument*>(shPoolAllocZero(pool, sizeof(TableArgument) * (args.size() + 1)));
    int i = 0;
    for (const DeclaredArg& a : args) {
        table->arguments.items[i].name = shPoolStrDup(pool, a.name);
        table->arguments.items[i].type = a.type;
        table->arguments.items[i].isList = a.list ? 1 : 0;
        ++i;
    }
    // Splits the text in two: the markers stay in kept, the digits behind them go to refs. "b =
    // \1" "0 AND c > \1" "1" gives "b = \1 AND c > \1" and refs {0, 1}. The index is a single
    // digit, so only arguments 0 to 9 can be named. A \1 at the very end has no digit and is kept
    // without a reference.
    std::u16string kept;
    std::vector<uint16_t> refs;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == 1 && k + 1 < text.size()) {
            kept.push_back(1);
            refs.push_back(uint16_t(text[k + 1] - u'0'));
            ++k;
        } else {
            kept.push_back(text[k]);
        }
    }
    table->selectText = shPoolStrDup(pool, kept);
    table->sqlParameters.count = uint16_t(refs.size());
    table->sqlParameters.items = static_cast<TableArgument*>(shPoolAllocZero(pool, sizeof(TableArgument) * (refs.size() + 1)));
    for (size_t k = 0; k < refs.size(); ++k) {
        // For a statement parameter, isList holds the index of the declared argument, not a yes/no
        // flag. Item k belongs to the k-th marker in the text, so both must keep the same order.
        table->sqlParameters.items[k].isList = refs[k];
        table->sqlParameters.items[k].name = shPoolStrDup(pool, u":p");
    }
    table->dataSource = 2;
}

// An argument list owned by the test (values in std containers).
class Args {
public:
    // A null pointer still stores an empty text, but the argument's value becomes null, so it
    // counts as a null and not as an empty string.
    Args& Str(const char16_t* s) {
        texts_.emplace_back(s != nullptr ? s : u"");
        Add(argString, -1, s != nullptr ? Keep(texts_.size() - 1) : nullptr);
        return *this;
    }
    Args& Num(double v) { doubles_.push_back(std::make_unique<double>(v)); return Add(argNumber, -1, doubles_.back().get()); }
    Args& Null(uint8_t type) { return Add(type, -1, nullptr); }
    // Hour 255 marks a date without a time; minute and second are then forced to 0, whatever was
    // passed.
    Args& Date(uint8_t type, int y, int m, int d, int h = 255, int mi = 0, int s = 0) {
        auto v = std::make_unique<shDateTime>();
        shDateTimeFromYMD(v.get(), y, m, d);
        v->hour = uint8_t(h);
        v->minute = uint8_t(mi);
        v->second = uint8_t(s);
        if (h == 255) v->minute = v->second = 0;
        dates_.push_back(std::move(v));
        return Add(type, -1, dates_.back().get());
    }
    Args& Dec(const char16_t* text) {
        auto v = std::make_unique<shDecimal>();
        shDecimalFromText(v.get(), text);
        decimals_.push_back(std::move(v));
        return Add(argDecimal, -1, decimals_.back().get());
    }
    // A list argument's count is its number of elements, where scalars carry -1, and its value
    // points to an array of pointers. NumList({1, 2.5}, true) gives count 3 with a null last. The
    // array is complete before data() is taken, since a later push_back could move it.
    Args& NumList(std::initializer_list<double> values, bool withNull = false) {
        auto& arr = lists_.emplace_back();
        for (double v : values) {
            doubles_.push_back(std::make_unique<double>(v));
            arr.push_back(doubles_.back().get());
        }
        if (withNull) arr.push_back(nullptr);
        return Add(argNumber, int16_t(arr.size()), arr.data());
    }
    // The result points into this object, so it must not outlive it. Adding an argument can move
    // items_, so call List again afterwards.
    RetrievalArgList* List() {
        list_.count = int16_t(items_.size());
        list_.items = items_.data();
        return &list_;
    }

private:
    void* Keep(size_t i) { return texts_[i].data(); }
    Args& Add(uint8_t type, int16_t count, void* value) {
        items_.push_back(RetrievalArg{type, count, value});
        return *this;
    }
    // A deque, because growing at the end leaves earlier strings where they are. In a vector they
    // could move, and a short text stored inside its string object would leave the argument's
    // pointer dangling.
    std::deque<std::u16string> texts_;
    std::vector<std::unique_ptr<double>> doubles_;
    std::vector<std::unique_ptr<shDateTime>> dates_;
    std::vector<std::unique_ptr<shDecimal>> decimals_;
    std::deque<std::vector<void*>> lists_;
    std::vector<RetrievalArg> items_;
    RetrievalArgList list_{};
};
