/*
 * Drives the shr file, temporary file, environment and memory stream calls against the real
 * system. Most cases build a UTF-16 path inside a fixture's own directory, run the shr calls on
 * it, then check the outcome by other means: stat for existence and mode, readdir for the names
 * present, an ifstream for the bytes. One fixture obtains its directory from the shr layer; the
 * other points TMPDIR at a fresh directory, so that leftovers can be detected. The last two cases
 * need no directory.
 */
#include "platform/shr/files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/shr/text16.h"

namespace {

// Reads through an ifstream, so the check does not lean on the shFile calls under test. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string Slurp(const std::u16string& path) {
    std::ifstream in(text16::ToUtf8(path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// stat follows links, so this asks about the file a link leads to; a failure of any kind counts as
// absent.
bool Exists(const std::u16string& path) {
    struct stat st{};
    return ::stat(text16::ToUtf8(path).c_str(), &st) == 0;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = shTempDirCreate(u"lvfiles");
        // A fatal failure in SetUp keeps the test body from running, so the tests may take dir as
        // non-empty.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { EXPECT_TRUE(shTempDirRemove(dir)); }
    std::u16string dir;
};

TEST_F(FilesTest, WriteReadRoundTrip) {
    std::u16string path = dir + u"/data.bin";
    shFile* w = shFileOpenWrite(path);
    ASSERT_NE(w, nullptr);
    std::string big(200000, 'x');  // larger than the write buffer
    EXPECT_EQ(shFileWrite(w, "abc", 3), 3u);
    EXPECT_EQ(shFileWrite(w, big.data(), big.size()), big.size());
    // The size is asked for while the file is still being written, and must cover everything
    // accepted so far: 3 + 200000 = 200003.
    EXPECT_EQ(shFileSize(w), int64_t(3 + big.size()));
    EXPECT_TRUE(shFileClose(w));

    shFile* r = shFileOpenRead(path);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shFilePath(r), path);
    char head[3];
    EXPECT_EQ(shFileRead(r, head, 3), 3u);
    EXPECT_EQ(std::string(head, 3), "abc");
    // Asks for 300000 bytes where 200000 remain after the first three, so the read comes back
    // short at the end of the file and the one after it gives 0.
    std::string rest(300000, '\0');
    EXPECT_EQ(shFileRead(r, rest.data(), rest.size()), big.size());
    EXPECT_EQ(shFileRead(r, head, 3), 0u);
    EXPECT_TRUE(shFileClose(r));
    EXPECT_TRUE(shFileDelete(path));
    EXPECT_FALSE(Exists(path));
}

TEST_F(FilesTest, FailuresAreReported) {
    EXPECT_EQ(shFileOpenRead(dir + u"/missing"), nullptr);
    // Cleared first, so the ENOENT checked below can come only from the next open and not from the
    // failed read above.
    shFileClearLastError();
    EXPECT_EQ(shFileOpenWrite(dir + u"/no/such/dir/x"), nullptr);
    EXPECT_EQ(shFileLastError(), ENOENT);  // the reason, for messages
    // The explicit length of 3 keeps the embedded zero in the path. Built from the literal alone,
    // the string would stop there and become the valid name "a".
    EXPECT_EQ(shFileOpenWrite(std::u16string(u"a\0b", 3)), nullptr);
    EXPECT_EQ(shFileOpenRead(u""), nullptr);
    EXPECT_FALSE(shFileDelete(dir + u"/missing"));
    // A null handle is answered with 0 or false, so a caller whose open failed gets an ordinary
    // failure result.
    EXPECT_EQ(shFileRead(nullptr, nullptr, 1), 0u);
    EXPECT_EQ(shFileWrite(nullptr, "x", 1), 0u);
    EXPECT_FALSE(shFileClose(nullptr));
    // A write to a full device fails and the close says so.
    if (access("/dev/full", W_OK) == 0) {
        shFile* f = shFileOpenWrite(u"/dev/full");
        ASSERT_NE(f, nullptr);
        shFileWrite(f, "abc", 3);  // buffered
        // The three bytes are still buffered here and the device refuses them when the close
        // flushes. Clearing the last error after the write ties the ENOSPC below to the close,
        // which reports it both through its out parameter and as the last error.
        shFileClearLastError();
        int error = 0;
        EXPECT_FALSE(shFileClose(f, &error));
        EXPECT_EQ(error, ENOSPC);
        EXPECT_EQ(shFileLastError(), ENOSPC);
    }
    // A library's failure keeps only a reason that names a failed write.
    shFileClearLastError();
    shFileNoteError(ENOENT);
    EXPECT_EQ(shFileLastError(), 0);
    shFileNoteError(EFBIG);
    EXPECT_EQ(shFileLastError(), EFBIG);
}

// The names in a folder.
std::set<std::string> Names(const std::u16string& dir) {
    std::set<std::string> names;
    // A folder that cannot be opened yields an empty set, just like an empty folder.
    DIR* d = ::opendir(text16::ToUtf8(dir).c_str());
    while (d != nullptr) {
        dirent* e = ::readdir(d);
        // readdir answers null at the end of the folder and also on an error; both end the walk.
        if (e == nullptr) break;
        std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    if (d != nullptr) ::closedir(d);
    return names;
}

// Writes a whole file in one go. The function returns void because ASSERT_NE needs that; when the
// assertion fails it leaves Put only, and the calling test goes on.
void Put(const std::u16string& path, const std::string& bytes) {
    shFile* f = shFileOpenWrite(path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shFileWrite(f, bytes.data(), bytes.size()), bytes.size());
    EXPECT_TRUE(shFileClose(f));
}

// An output replaces its file as a whole: until the close the old bytes
// stay, and a failed or abandoned write leaves them and nothing else.
TEST_F(FilesTest, WritingReplacesTheFileOnlyWhenComplete) {
    std::u16string path = dir + u"/out.bin";
    Put(path, "good old bytes");
    ::chmod(text16::ToUtf8(path).c_str(), 0640);
    shFile* f = shFileOpenWrite(path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shFileWrite(f, "new", 3), 3u);
    EXPECT_EQ(Slurp(path), "good old bytes");  // not emptied while writing
    EXPECT_TRUE(shFileClose(f));
    // The new bytes appear under the path at the close, not at the write.
    EXPECT_EQ(Slurp(path), "new");
    struct stat st{};
    ASSERT_EQ(::stat(text16::ToUtf8(path).c_str(), &st), 0);
    // The mode was set to 0640 by hand above, so finding it here shows that it was carried over to
    // the new content. The mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's permissions
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.bin"});

    f = shFileOpenWrite(path);
    ASSERT_NE(f, nullptr);
    shFileWrite(f, "half", 4);
    // Takes the place of the close: the handle is finished and the path keeps its earlier content.
    // The single name below shows that no partial file stays beside it.
    shFileDiscard(f);
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.bin"});

    // A write the file system refuses (here: past the file size limit, as
    // a full disk would) fails the close and keeps the old file.
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, which is the error wanted here.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers the soft limit alone. The hard limit stays, so the process can raise the soft one
    // back to its old value afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    f = shFileOpenWrite(path);
    ASSERT_NE(f, nullptr);
    std::string big(100000, 'z');
    shFileWrite(f, big.data(), big.size());
    // The error must already show on the handle before the close, so some of the 100000 bytes have
    // to reach the file system, and its 4096 byte limit, during the write.
    EXPECT_EQ(shFileError(f), EFBIG);
    int error = 0;
    // The result is kept and checked further down, after the limit and the signal handler are
    // back, so the checks and their output run under normal conditions.
    bool closed = shFileClose(f, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(closed);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.bin"});
    shFileDelete(path);
}

// A writer killed before its file is complete leaves nothing behind: the
// new file has no name until it takes the path's place, whether written
// through an open file or by a library that opens the name it is given.
TEST_F(FilesTest, AWriterKilledMidwayLeavesNothingBehind) {
    const std::u16string path = dir + u"/out.csv";
    Put(path, "the earlier file");
    const std::string big(1 << 20, 'x');
    // The two ways of writing, each killed before the end; the parent sees
    // the folder as it was.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child makes no test assertions and does not return from this block: it ends in
        // SIGKILL, which cannot be caught and runs no destructors or exit handlers. Whatever
        // disappears afterwards is therefore not the result of cleanup code in the child.
        if (child == 0) {
            if (way == 0) {
                shFile* f = shFileOpenWrite(path);
                if (f != nullptr) shFileWrite(f, big.data(), big.size());
            } else {
                const std::string name = shFileReplaceBegin(path);
                if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
                    std::fwrite(big.data(), 1, big.size(), f);
                    // Pushes the bytes out of stdio's buffer, so the file being built holds data
                    // at the moment of the kill.
                    std::fflush(f);
                }
            }
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the child got as far as being killed by a signal and did not exit some other
        // way.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Names(dir), std::set<std::string>{"out.csv"});
        EXPECT_EQ(Slurp(path), "the earlier file");
    }
    // Finished, the library's file takes the path's place; while it is
    // written the folder shows nothing new.
    const std::string name = shFileReplaceBegin(path);
    ASSERT_FALSE(name.empty());
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("the new file", f);
    // The file must be closed before the replacement below, or text still in stdio's buffer could
    // be missing from it.
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.csv"});
    // The last argument decides the outcome: true puts the written file in the path's place, false
    // drops it. Dropping answers false, as the second call below expects, although nothing went
    // wrong.
    EXPECT_TRUE(shFileReplaceEnd(name, path, true));
    EXPECT_EQ(Slurp(path), "the new file");
    // Given up, it is gone and the path keeps what it held.
    const std::string dropped = shFileReplaceBegin(path);
    ASSERT_FALSE(dropped.empty());
    EXPECT_FALSE(shFileReplaceEnd(dropped, path, false));
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.csv"});
    EXPECT_EQ(Slurp(path), "the new file");
    shFileDelete(path);
}

// A link stays a link: the file it names is replaced.
TEST_F(FilesTest, WritingThroughALinkReplacesTheLinkedFile) {
    std::u16string target = dir + u"/target.txt";
    std::u16string link = dir + u"/link.txt";
    Put(target, "old");
    ASSERT_EQ(::symlink(text16::ToUtf8(target).c_str(), text16::ToUtf8(link).c_str()), 0);
    Put(link, "new");
    struct stat st{};
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(::lstat(text16::ToUtf8(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"link.txt", "target.txt"}));
    shFileDelete(link);
    shFileDelete(target);
}

TEST_F(FilesTest, WriteTextInEachEncoding) {
    const std::u16string text = u"A\u00e9\u20ac";  // A, e acute, euro sign
    struct Case {
        int encoding;
        bool mark;
        std::string bytes;
    };
    // The UTF-16 rows hold zero bytes, so their lengths are given: three units of 2 bytes make 6,
    // or 8 with the mark. The first literal is split before "A" because A would otherwise be read
    // as a further hex digit of \xFE. The UTF-8 and ANSI rows ask for a mark but expect none in
    // the bytes.
    const Case cases[] = {
        {shEncUtf16LE, true, std::string("\xFF\xFE" "A\0\xE9\0\xAC\x20", 8)},
        {shEncUtf16LE, false, std::string("A\0\xE9\0\xAC\x20", 6)},
        {shEncUtf16BE, true, std::string("\xFE\xFF\0A\0\xE9\x20\xAC", 8)},
        {shEncUtf8, true, "A\xC3\xA9\xE2\x82\xAC"},
        {shEncAnsi, true, "A\xE9\x80"},  // Windows-1252
    };
    for (const Case& c : cases) {
        std::u16string path = dir + u"/t.txt";
        shFile* f = shFileOpenWrite(path);
        ASSERT_NE(f, nullptr);
        size_t n = shFileWriteText(f, text, c.encoding, c.mark);
        size_t mark = (c.mark && (c.encoding == shEncUtf16LE || c.encoding == shEncUtf16BE)) ? 2 : 0;
        // The count leaves out the mark: 8 - 2 = 6 for the first row. The UTF-8 row gives 1 + 2 +
        // 3 = 6 and the ANSI row 3, with nothing to subtract.
        EXPECT_EQ(n, c.bytes.size() - mark);
        EXPECT_EQ(shFileWriteText(f, u"", c.encoding, c.mark), 0u);  // no second mark
        EXPECT_TRUE(shFileClose(f));
        EXPECT_EQ(Slurp(path), c.bytes) << "encoding " << c.encoding;
    }
    shFileDelete(dir + u"/t.txt");
}

// Files named by users are read whole only when they are regular files
// within the limit: a directory, a FIFO (which would wait for a writer), a
// device reached through a link (which would never end) and a larger file
// are refused without being read.
TEST_F(FilesTest, ReadWholeTakesOnlyRegularFilesWithinTheLimit) {
    const std::u16string file = dir + u"/rows.txt";
    shFile* f = shFileOpenWrite(file);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(shFileWrite(f, "a\tb\n", 4), 4u);
    ASSERT_TRUE(shFileClose(f));
    const std::string native = text16::ToUtf8(dir);
    ASSERT_EQ(::mkfifo((native + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (native + "/zero.csv").c_str()), 0);
    // The target is relative, so it resolves against the link's own folder and reaches rows.txt
    // there.
    ASSERT_EQ(::symlink("rows.txt", (native + "/link.txt").c_str()), 0);
    ASSERT_EQ(::mkdir((native + "/folder.csv").c_str(), 0700), 0);
    // The limit is inclusive: the 4 byte file is read with a limit of 4 and refused with 3.
    const struct {
        const char16_t* name;
        size_t limit;
        int want;
        const char* bytes;
    } cases[] = {
        {u"/rows.txt", 100, shReadOk, "a\tb\n"},
        {u"/link.txt", 100, shReadOk, "a\tb\n"},
        {u"/rows.txt", 4, shReadOk, "a\tb\n"},
        {u"/rows.txt", 3, shReadTooLarge, ""},
        {u"/pipe", 100, shReadNotRegular, ""},
        {u"/zero.csv", 100, shReadNotRegular, ""},
        {u"/folder.csv", 100, shReadNotRegular, ""},
        {u"/missing.txt", 100, shReadCannotOpen, ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so the empty result expected for each refusal proves that the output
        // is cleared and not just left alone.
        std::string bytes = "left over";
        EXPECT_EQ(shFileReadWhole(dir + c.name, c.limit, &bytes), c.want) << text16::ToUtf8(c.name);
        EXPECT_EQ(bytes, c.bytes) << text16::ToUtf8(c.name);
    }
    std::string bytes;
    EXPECT_EQ(shFileReadWhole(std::u16string_view(u"a\0b", 3), 100, &bytes), shReadCannotOpen);
    // The special entries are taken away here; rows.txt is left for shTempDirRemove in TearDown.
    for (const char* name : {"/pipe", "/zero.csv", "/link.txt"}) ::unlink((native + name).c_str());
    ::rmdir((native + "/folder.csv").c_str());
}

TEST_F(FilesTest, WriteEncodedCountsSourceBytes) {
    std::u16string path = dir + u"/e.txt";
    shFile* f = shFileOpenWrite(path);
    ASSERT_NE(f, nullptr);
    // The result counts the UTF-16 bytes consumed, not the bytes written: "abc" is 3 units, so 6,
    // while 3 bytes reach the file. For the accented letter below both counts happen to be 2.
    EXPECT_EQ(shFileWriteEncoded(f, u"abc", shEncUtf8), 6u);
    EXPECT_EQ(shFileWriteEncoded(f, u"\u00e9", shEncUtf8), 2u);
    EXPECT_TRUE(shFileClose(f));
    EXPECT_EQ(Slurp(path), "abc\xC3\xA9");
    shFileDelete(path);
}

TEST_F(FilesTest, TextFile) {
    std::u16string path = dir + u"/out.txt";
    shTextFile* t = shTextFileCreate(path, shEncUtf16LE);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(shTextFileWrite(t, u"ab"));
    EXPECT_TRUE(shTextFileWrite(t, u"\r\n"));
    EXPECT_TRUE(shTextFileClose(t));
    // The mark is written without being asked for: 2 bytes plus four units of 2 make 10. Line ends
    // go through as given. The UTF-8 file below gets no mark.
    EXPECT_EQ(Slurp(path), std::string("\xFF\xFE" "a\0b\0\r\0\n\0", 10));
    t = shTextFileCreate(path, shEncUtf8);
    EXPECT_TRUE(shTextFileWrite(t, u"\u00e9"));
    EXPECT_TRUE(shTextFileClose(t));
    EXPECT_EQ(Slurp(path), "\xC3\xA9");
    shFileDelete(path);
    EXPECT_EQ(shTextFileCreate(dir + u"/no/dir/x", shEncUtf8), nullptr);
}

class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        hadOld = old != nullptr;
        // Copied, because a later setenv may invalidate the pointer that getenv returned.
        if (old) oldValue = old;
        // A private directory as $TMPDIR, so the test sees only its own files.
        char tmpl[] = "/tmp/lvtmpXXXXXX";
        // mkdtemp writes the chosen name over the X characters, so tmpl has to be a writable
        // array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set before is removed again, since setting it to an empty value
        // would be a different state.
        if (hadOld) setenv("TMPDIR", oldValue.c_str(), 1);
        else unsetenv("TMPDIR");
        // rmdir refuses a directory that is not empty, so one forgotten temporary file is enough
        // to fail the test.
        EXPECT_EQ(rmdir(tmp.c_str()), 0) << "temporary files left behind";
    }
    bool hadOld = false;
    std::string oldValue, tmp;
};

TEST_F(TempFilesTest, UniqueNamesWithPrefixInTmpdir) {
    EXPECT_EQ(shTempDirectory(), text16::FromUtf8(tmp));
    std::set<std::u16string> names;
    for (int i = 0; i < 20; ++i) {
        std::u16string name = shTempFileName(u"QVLX");
        ASSERT_FALSE(name.empty());
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(name.rfind(text16::FromUtf8(tmp) + u"/QVLX", 0), 0u);
        EXPECT_TRUE(Exists(name));  // reserved: the file exists
        struct stat st{};
        ASSERT_EQ(::stat(text16::ToUtf8(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The files stay in place until the loop below, so all 20 names must differ while every
        // earlier one is still taken.
        EXPECT_TRUE(names.insert(name).second);
    }
    for (const auto& n : names) EXPECT_TRUE(shFileDelete(n));
}

TEST_F(TempFilesTest, DeleteOnClose) {
    shFile* keep = shTempFileCreate(u"LXTM", false);
    shFile* drop = shTempFileCreate(u"LXTM", true);
    ASSERT_TRUE(keep && drop);
    // The paths are copied while the handles are open, because they are needed after both closes.
    std::u16string keepPath = shFilePath(keep), dropPath = shFilePath(drop);
    EXPECT_NE(keepPath, dropPath);
    // Read back what was written, through the same handle.
    EXPECT_EQ(shFileWrite(drop, "hello", 5), 5u);
    // Reading starts from the handle's current position, which the write left after the five
    // bytes.
    EXPECT_TRUE(shFileSeek(drop, 0));
    // Zero filled and longer than the text, so the five bytes read are still followed by a
    // terminator.
    char buf[8] = {};
    EXPECT_EQ(shFileRead(drop, buf, 8), 5u);
    EXPECT_EQ(std::string(buf), "hello");
    EXPECT_TRUE(shFileClose(drop));
    EXPECT_TRUE(shFileClose(keep));
    EXPECT_FALSE(Exists(dropPath));
    EXPECT_TRUE(Exists(keepPath));
    EXPECT_TRUE(shFileDelete(keepPath));
}

TEST_F(TempFilesTest, BadPrefixIsRefused) {
    EXPECT_EQ(shTempFileCreate(u"../x", true), nullptr);
    EXPECT_EQ(shTempFileName(u"a/b"), u"");
    // Here the length is the reason: 34 plain characters are too many for a prefix.
    EXPECT_EQ(shTempDirCreate(u"0123456789012345678901234567890123"), u"");
    std::u16string d = shTempDirCreate(u"lxe");
    ASSERT_FALSE(d.empty());
    shFile* f = shFileOpenWrite(d + u"/out.fo");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(shFileClose(f));
    // The directory still holds out.fo, so the removal has to take the content along with it.
    EXPECT_TRUE(shTempDirRemove(d));
    EXPECT_FALSE(Exists(d));
}

TEST_F(TempFilesTest, MissingTmpdirFallsBack) {
    setenv("TMPDIR", "/nonexistent/dir", 1);
    EXPECT_EQ(shTempDirectory(), u"/tmp");
}

TEST(Environment, ReadsWideValues) {
    // The literal is split before "e", which would otherwise count as another hex digit of \x9F.
    setenv("LV_MISC_TEST_VAR", "Gr\xC3\xBC\xC3\x9F" "e", 1);
    bool found = false;
    EXPECT_EQ(shGetEnv(u"LV_MISC_TEST_VAR", &found), u"Gr\u00fc\u00dfe");
    EXPECT_TRUE(found);
    unsetenv("LV_MISC_TEST_VAR");
    // The text is empty for an unset variable, so found is what tells it from one set to nothing.
    // A name containing '=' is also answered as not found.
    EXPECT_EQ(shGetEnv(u"LV_MISC_TEST_VAR", &found), u"");
    EXPECT_FALSE(found);
    EXPECT_EQ(shGetEnv(u"A=B", &found), u"");
    EXPECT_FALSE(found);
}

TEST(MemStream, GrowsAndReads) {
    shMemStream* s = shStreamCreate();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(shStreamData(s), nullptr);
    EXPECT_EQ(shStreamWrite(s, "abc", 3), 3u);
    std::string big(100000, 'z');
    EXPECT_EQ(shStreamWrite(s, big.data(), big.size()), big.size());
    EXPECT_EQ(shStreamSize(s), 100003u);
    EXPECT_TRUE(shStreamSeek(s, 1));
    char buf[4] = {};
    // Starting at offset 1 the read crosses from the first write into the second: "bc", then the
    // first 'z'.
    EXPECT_EQ(shStreamRead(s, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "bcz");
    // A gap left by a seek past the end reads as zeros.
    EXPECT_TRUE(shStreamSeek(s, 100005));
    // The size was 100003, so writing at 100005 leaves two bytes of gap and makes the size 100006.
    EXPECT_EQ(shStreamWrite(s, "!", 1), 1u);
    EXPECT_TRUE(shStreamSeek(s, 100003));
    // Four bytes are wanted but three remain from 100003 on. The next read gives 0, and the
    // position stays at the end, 100006.
    EXPECT_EQ(shStreamRead(s, buf, 4), 3u);
    EXPECT_EQ(std::string(buf, 3), std::string("\0\0!", 3));
    EXPECT_EQ(shStreamRead(s, buf, 4), 0u);
    EXPECT_EQ(shStreamPosition(s), 100006u);
    shStreamDestroy(s);
}

}  // namespace
