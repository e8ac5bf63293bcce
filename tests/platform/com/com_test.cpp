// Interface objects, identifiers, length-prefixed strings, the registry of
// live objects and in-memory storages.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/comstring.h"
#include "platform/com/live.h"
#include "platform/com/storage.h"
#include "platform/com/unknown.h"

namespace {

// The same value as the text forms parsed below; the last eight bytes are given one by one.
constexpr ComIid kIidCounter = MakeComIid(0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8});

// An object that implements one further interface and counts destructions.
class Counter final : public ComObject {
public:
    // The counter belongs to the test and must outlive the object, because the destructor writes
    // to it.
    explicit Counter(int* destroyed) : destroyed_(destroyed) {}

private:
    // Private, so a test cannot delete the object or put it on the stack; it goes away through its
    // last Release.
    ~Counter() override { ++*destroyed_; }
    void* FindInterface(const ComIid& iid) override {
        // Answers for its own identifier and leaves others, such as the basic interface, to the
        // base class.
        return iid == kIidCounter ? this : ComObject::FindInterface(iid);
    }
    int* destroyed_;
};

TEST(ComIidTest, TextFormsParseToTheSameBytes) {
    ComIid a{}, b{};
    ASSERT_TRUE(ParseComIid("12345678-9abc-def0-0102-030405060708", &a));
    // Braces and upper-case digits are accepted and give the same bytes.
    ASSERT_TRUE(ParseComIid("{12345678-9ABC-DEF0-0102-030405060708}", &b));
    EXPECT_EQ(a, kIidCounter);
    EXPECT_EQ(b, kIidCounter);
    // The first group is little-endian in the bytes.
    EXPECT_EQ(a.bytes[0], 0x78);
    EXPECT_EQ(a.bytes[3], 0x12);
    // The last eight bytes keep the order in which they are written, unlike the first group.
    EXPECT_EQ(a.bytes[8], 0x01);
    // In turn: nothing, one digit too few, one too many, an unclosed brace, a character that is
    // not a hex digit and a wrong separator.
    const char* bad[] = {"", "12345678-9abc-def0-0102-03040506070", "12345678-9abc-def0-0102-0304050607089",
                         "{12345678-9abc-def0-0102-030405060708", "1234567g-9abc-def0-0102-030405060708",
                         "12345678_9abc-def0-0102-030405060708"};
    for (const char* text : bad) EXPECT_FALSE(ParseComIid(text, &a)) << text;
    EXPECT_FALSE(ParseComIid(nullptr, &a));
}

TEST(ComObjectTest, QueryCountsReferencesAndLastReleaseDestroys) {
    int destroyed = 0;
    // A new object starts with one reference, held by its creator. Each successful query adds one,
    // which the three releases at the end give back.
    auto* object = new Counter(&destroyed);
    void* as = nullptr;
    EXPECT_EQ(object->QueryInterface(kIidCounter, &as), comOk);
    EXPECT_EQ(as, object);
    EXPECT_EQ(object->RefCount(), 2u);
    EXPECT_EQ(object->QueryInterface(comIidUnknown, &as), comOk);
    EXPECT_EQ(object->RefCount(), 3u);
    // An interface it does not have: null, no reference taken.
    EXPECT_EQ(object->QueryInterface(comIidStream, &as), comNoInterface);
    EXPECT_EQ(as, nullptr);
    // A null result pointer is refused before a reference is taken, so the count stays at 3.
    EXPECT_EQ(object->QueryInterface(kIidCounter, nullptr), comBadPointer);
    EXPECT_EQ(object->RefCount(), 3u);
    EXPECT_EQ(object->Release(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(ComStrTest, KeepsLengthAndEmbeddedNul) {
    const char16_t text[] = u"ab\0cd";
    // The length is passed explicitly, since a view made from the bare pointer would stop at the
    // embedded NUL after two characters.
    ComStr s = ComStrAlloc(std::u16string_view(text, 5));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ComStrLength(s), 5u);
    EXPECT_EQ(ComStrView(s), std::u16string_view(text, 5));
    // A terminator follows the five counted characters and is not part of the length.
    EXPECT_EQ(s[5], u'\0');
    ComStrFree(s);
    ComStr empty = ComStrAlloc(u"");
    // An empty string is a real allocation that has to be freed, not a null pointer.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ComStrLength(empty), 0u);
    EXPECT_EQ(empty[0], u'\0');
    ComStrFree(empty);
    // Null is accepted by both calls and counts as a string of length 0.
    ComStrFree(nullptr);
    EXPECT_EQ(ComStrLength(nullptr), 0u);
}

TEST(ComLiveTest, KnowsObjectsByKind) {
    // Plain integers will do, as the registry is only asked about their addresses and kinds.
    int a = 0, b = 0;
    ComRegisterLive(ComLiveKind::connection, &a);
    EXPECT_TRUE(ComIsLive(ComLiveKind::connection, &a));
    EXPECT_FALSE(ComIsLive(ComLiveKind::storage, &a));  // registered as another kind
    EXPECT_FALSE(ComIsLive(ComLiveKind::connection, &b));
    EXPECT_FALSE(ComIsLive(ComLiveKind::connection, nullptr));
    ComUnregisterLive(ComLiveKind::connection, &a);
    EXPECT_FALSE(ComIsLive(ComLiveKind::connection, &a));
    // Registering null enters nothing, so null is still not live afterwards.
    ComRegisterLive(ComLiveKind::connection, nullptr);
    EXPECT_FALSE(ComIsLive(ComLiveKind::connection, nullptr));
}

// An owned object is live only for the right kind and the right owner together. Each check below
// changes one of the two.
TEST(ComLiveTest, OwnedObjectsLiveForTheirOwnerUntilItGoes) {
    int owner = 0, other = 0, a = 0, b = 0;
    ComRegisterOwned(ComLiveKind::retrievalArgs, &a, &owner);
    ComRegisterOwned(ComLiveKind::retrievalArgs, &b, &other);
    EXPECT_TRUE(ComIsLiveFor(ComLiveKind::retrievalArgs, &a, &owner));
    EXPECT_FALSE(ComIsLiveFor(ComLiveKind::retrievalArgs, &a, &other));
    EXPECT_FALSE(ComIsLiveFor(ComLiveKind::storage, &a, &owner));
    // Drops what belongs to this owner in one call and leaves the other owner's object registered.
    ComForgetOwnedBy(&owner);
    EXPECT_FALSE(ComIsLiveFor(ComLiveKind::retrievalArgs, &a, &owner));
    EXPECT_TRUE(ComIsLiveFor(ComLiveKind::retrievalArgs, &b, &other));
    // The ordinary removal also works for an object entered with an owner.
    ComUnregisterLive(ComLiveKind::retrievalArgs, &b);
    EXPECT_FALSE(ComIsLiveFor(ComLiveKind::retrievalArgs, &b, &other));
    ComRegisterOwned(ComLiveKind::retrievalArgs, &a, nullptr);  // no owner: not entered
    EXPECT_FALSE(ComIsLive(ComLiveKind::retrievalArgs, &a));
}

TEST(ComStorageTest, StreamsWriteReadSeekAndShareTheirBytes) {
    ComStorage* storage = ComStorage::Create();
    ASSERT_NE(storage, nullptr);
    // Create enters the storage in the registry itself; the test does not register it.
    EXPECT_TRUE(ComIsLive(ComLiveKind::storage, storage));
    ComStream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream(u"data", false, &stream), comOk);
    uint32_t n = 0;
    EXPECT_EQ(stream->Write("hello", 5, &n), comOk);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(stream->Size(), 5u);
    // Starts at a value the seek cannot return, so the check below proves that the position was
    // written: 5 - 2 = 3.
    uint64_t pos = 9;
    EXPECT_EQ(stream->Seek(-2, comSeekEnd, &pos), comOk);
    EXPECT_EQ(pos, 3u);
    char buf[8] = {};
    // Asking for more than is left is no error: the call succeeds and n tells how many bytes came.
    // The buffer was zeroed, so the two bytes read end as a string.
    EXPECT_EQ(stream->Read(buf, 8, &n), comOk);
    EXPECT_EQ(n, 2u);
    EXPECT_STREQ(buf, "lo");
    // A position before the start is refused.
    EXPECT_EQ(stream->Seek(-1, comSeekSet, &pos), comSeekError);
    stream->Release();

    // A second open sees the bytes, by a name in another case.
    ASSERT_EQ(storage->OpenStream(u"DATA", &stream), comOk);
    std::memset(buf, 0, sizeof buf);
    // The newly opened stream reads from the first byte, although the earlier one had reached the
    // end.
    EXPECT_EQ(stream->Read(buf, 8, &n), comOk);
    EXPECT_STREQ(buf, "hello");
    // Writing past the end grows the stream; reading past it gives nothing.
    EXPECT_EQ(stream->Seek(2, comSeekEnd, nullptr), comOk);
    EXPECT_EQ(stream->Write("!", 1, nullptr), comOk);
    // The seek went to 5 + 2 = 7 and one byte was written there, so the size is 8.
    EXPECT_EQ(stream->Size(), 8u);
    EXPECT_EQ(stream->Read(buf, 8, &n), comOk);
    EXPECT_EQ(n, 0u);
    stream->Release();

    // Names are compared without regard to case, so this one is taken. The result pointer is
    // cleared on failure, and the old stream is not left in it.
    EXPECT_EQ(storage->CreateStream(u"Data", false, &stream), comAlreadyExists);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(storage->OpenStream(u"none", &stream), comStreamNotFound);
    EXPECT_EQ(storage->CreateStream(u"", false, &stream), stgInvalidName);
    // A name may have at most 31 characters, and this one is one over.
    EXPECT_EQ(storage->CreateStream(u"a name of thirty-two characters!", false, &stream), stgInvalidName);
    storage->Release();
}

TEST(ComStorageTest, SubStoragesLiveWhileReferencedAndElementsCanGo) {
    ComStorage* storage = ComStorage::Create();
    ASSERT_NE(storage, nullptr);
    ComStorage* child = nullptr;
    ASSERT_EQ(storage->CreateStorage(u"sub", &child), comOk);
    ComStream* s = nullptr;
    ASSERT_EQ(child->CreateStream(u"x", false, &s), comOk);
    // Releasing the stream does not remove it from its storage; it is opened again by name further
    // down.
    s->Release();
    ASSERT_EQ(storage->CreateStream(u"y", false, &s), comOk);
    s->Release();
    // Lists the direct elements only: x lies inside sub and does not appear.
    EXPECT_EQ(storage->ElementNames(), (std::vector<std::u16string>{u"sub", u"y"}));
    EXPECT_EQ(storage->OpenStream(u"sub", &s), comStreamNotFound);  // a storage, not a stream
    // Removes the element, again by a name in another case, so the second attempt finds nothing.
    EXPECT_EQ(storage->DestroyElement(u"SUB"), comOk);
    EXPECT_EQ(storage->DestroyElement(u"sub"), comStreamNotFound);
    // The caller's reference keeps the sub-storage alive.
    EXPECT_TRUE(ComIsLive(ComLiveKind::storage, child));
    // The removed sub-storage is not just registered but still usable, with its stream in place.
    EXPECT_EQ(child->OpenStream(u"x", &s), comOk);
    s->Release();
    // This was the last reference: the parent gave up its own when the element was destroyed.
    child->Release();
    EXPECT_FALSE(ComIsLive(ComLiveKind::storage, child));
    storage->Release();
    EXPECT_FALSE(ComIsLive(ComLiveKind::storage, storage));
}

}  // namespace
