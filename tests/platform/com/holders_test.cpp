// The holders of reference-counted objects: string holders that copy,
// append and copy out, interface holders that assign and attach (also to
// themselves), string lists with their enumerator, and the answer of an
// empty holder.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/comstring.h"
#include "platform/com/holders.h"
#include "platform/com/string_object.h"

namespace {

std::u16string TextOf(const shComString* s) {
    return s != nullptr ? std::u16string(s->Text()) : u"<none>";
}

TEST(HoldersTest, StringHoldersCopyAppendAndHandOutAReference) {
    ComString held;
    shComString* out = nullptr;
    held.AssignCopy(u"ab", &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, held.Get());
    EXPECT_EQ(out->RefCount(), 2u);  // the holder's and the caller's
    out->Release();

    ComString tail;
    tail.AssignCopy(u"cd");
    held.Append(tail.Get(), &out);
    EXPECT_EQ(TextOf(held.Get()), u"abcd");
    out->Release();

    // An empty holder takes the other object itself.
    ComString empty;
    empty.Append(tail.Get(), &out);
    EXPECT_EQ(empty.Get(), tail.Get());
    EXPECT_EQ(tail.Get()->RefCount(), 3u);
    out->Release();

    held.AssignCopy(nullptr, &out);  // no text: an empty holder
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_EQ(out, nullptr);
}

TEST(HoldersTest, CopyToGivesTheTextOrTheEmptyHoldersAnswer) {
    ComString held;
    ComStr text = nullptr;
    EXPECT_EQ(held.CopyTo(&text), comBadPointer);
    EXPECT_EQ(text, nullptr);
    held.AssignCopy(u"x y");
    ASSERT_EQ(held.CopyTo(&text), comOk);
    EXPECT_EQ(std::u16string(ComStrView(text)), u"x y");
    ComStrFree(text);
    EXPECT_EQ(held.CopyTo(nullptr), comBadPointer);
}

TEST(HoldersTest, InterfaceHoldersKeepOneReferenceEach) {
    shComString* first = shComString::Create(u"first");
    shComString* second = shComString::Create(u"second");
    {
        InterfaceRef a;
        InterfaceRef b;
        ComObject* out = nullptr;
        a.Attach(first, &out);
        EXPECT_EQ(first->RefCount(), 3u);  // creator, holder, out
        out->Release();
        a.Assign(a, &out);  // itself: nothing changes but the out's reference
        EXPECT_EQ(first->RefCount(), 3u);
        out->Release();
        b.Attach(second);
        b.Assign(a);  // second released, first held twice
        EXPECT_EQ(second->RefCount(), 1u);
        EXPECT_EQ(first->RefCount(), 3u);
        a.Attach(nullptr);
        EXPECT_EQ(a.Get(), nullptr);
        EXPECT_EQ(first->RefCount(), 2u);
    }
    EXPECT_EQ(first->RefCount(), 1u);
    first->Release();
    second->Release();
}

TEST(HoldersTest, StringListsEnumerateInOrder) {
    StringList list;
    ASSERT_NE(list.Get(), nullptr);
    ComString x, y;
    x.AssignCopy(u"x");
    y.AssignCopy(u"y");
    EXPECT_EQ(list.Add(x.Get()), comOk);
    EXPECT_EQ(list.Add(y.Get()), comOk);
    EXPECT_EQ(list.Add(nullptr), comBadPointer);
    int32_t count = 0;
    EXPECT_EQ(list.Count(&count), comOk);
    EXPECT_EQ(count, 2);
    shStringEnumerator* e = nullptr;
    ASSERT_EQ(list.GetEnumerator(&e), comOk);
    std::u16string seen;
    shComString* s = nullptr;
    while (e->Next(&s) == comOk) {
        seen += s->Text();
        s->Release();
    }
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(seen, u"xy");
    e->Release();
}

}  // namespace
