// The profile reader over the settings ini file, and the registry store in a
// second ini file beside it.
#include "platform/shr/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

// Answers lookups by section and key from an ini text and keeps a second ini file as a writable
// store. Bytes go through ReadFile and Decode into UTF-16 text, and WalkLines splits that text for
// both users: ScanSection picks out one section for settings, while Parse builds a whole IniFile
// for the registry. Both stores and their paths live in one State behind one mutex; the helpers
// taking a State& lock nothing themselves, so the public function calling them must hold the lock.
// Paths are worked out before either file is read, and a reload drops everything so that the next
// call starts again.
constexpr size_t kMaxFileBytes = 16u << 20;  // larger files are not settings

// Sections and keys are found through hash maps on their case-folded
// names, so a file of many sections or keys reads in linear time.
std::u16string Folded(std::u16string_view s) {
    // The text is folded by code point, not by 16-bit unit, so a surrogate pair is joined first
    // and split again after folding. For example 0xD801 0xDC00 joins to 0x10000 + (1 << 10) + 0 =
    // 0x10400. A surrogate without its partner goes through as a single unit.
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        }
        c = text16::FoldCase(c);
        if (c >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// The index holds positions in entries, not pointers, so it stays right when the vector grows.
// Entries keep the spelling and order they were added with; only the index is folded. Anything
// added must go through Add, or Get will not find it.
struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    std::unordered_map<std::u16string, size_t> index;  // folded key -> entry

    const std::u16string* Get(std::u16string_view key) const {
        auto it = index.find(Folded(key));
        return it == index.end() ? nullptr : &entries[it->second].second;
    }
    // Adds the entry unless the key is there already (the first one wins);
    // true when added.
    bool Add(std::u16string_view key, std::u16string value) {
        // The size before the append is the position the new entry is about to take, so the index
        // is filled first. When the folded key is already there, emplace changes nothing and the
        // later value is dropped.
        if (!index.emplace(Folded(key), entries.size()).second) return false;
        entries.emplace_back(std::u16string(key), std::move(value));
        return true;
    }
};

// Sections keep their file order in the vector, which Serialize follows when writing them back. A
// pointer or reference from Find or FindOrAdd holds only until another section is added, since the
// vector may then move its elements.
struct IniFile {
    std::vector<Section> sections;
    std::unordered_map<std::u16string, size_t> index;  // folded name -> section

    Section* Find(std::u16string_view name) {
        auto it = index.find(Folded(name));
        return it == index.end() ? nullptr : &sections[it->second];
    }
    const Section* Find(std::u16string_view name) const {
        auto it = index.find(Folded(name));
        return it == index.end() ? nullptr : &sections[it->second];
    }
    Section& FindOrAdd(std::u16string_view name) {
        auto [it, added] = index.emplace(Folded(name), sections.size());
        if (added) sections.push_back(Section{std::u16string(name), {}, {}});
        return sections[it->second];
    }
    const std::u16string* Get(std::u16string_view section, std::u16string_view key) const {
        const Section* s = Find(section);
        return s ? s->Get(key) : nullptr;
    }
    // Unlike Section::Add, this overwrites the value of an existing key. The entry keeps its place
    // and the spelling of its first occurrence, so setting "NAME" where "Name" exists changes only
    // the value.
    void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
        Section& s = FindOrAdd(section);
        auto it = s.index.find(Folded(key));
        if (it != s.index.end()) s.entries[it->second].second = value;
        else s.Add(key, std::u16string(value));
    }
};

// The settings file is read once, on the first read of a setting, and kept
// as text; a section is parsed from it only when a setting of that section
// is asked for, and then kept. A large file costs one read and one scan per
// section asked for, never a table of everything in it.
struct LazyIni {
    bool read = false;
    std::u16string text;
    size_t fileReads = 0;
    size_t linesWalked = 0;
    // A null entry records that the text was scanned and has no such section, so asking again
    // costs no second scan.
    std::unordered_map<std::u16string, std::unique_ptr<Section>> sections;  // folded name; null: absent

    const Section* Find(std::u16string_view name);
};

// The lock guards every other field. pathsKnown and registryLoaded say whether the paths and the
// registry are current; settings carries its own flag, read.
struct State {
    std::mutex lock;
    bool pathsKnown = false;
    bool registryLoaded = false;
    std::string settingsPath;
    std::string registryPath;
    LazyIni settings;
    IniFile registry;
};

State& GetState() {
    static State* state = new State;  // never destroyed: reads may come late in shutdown
    return *state;
}

// The byte-order mark counts as a blank, so one left at the start of the text does not hide the
// "[" of the first line.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool ReadFile(const std::string& path, std::string* bytes) {
    if (path.empty()) return false;
    // Non-blocking open: a path naming a FIFO or a device must not hang the
    // read; only regular files are settings.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st{};
    // The checks run on the open descriptor, so they describe the very file that is read below,
    // even if the path is changed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return false;
    }
    bytes->clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes->append(buf, size_t(n));
        // The size was checked before reading; this bounds the memory used if the file grows in
        // between.
        if (bytes->size() > kMaxFileBytes) break;
    }
    ::close(fd);
    return true;
}

// A two-byte mark selects UTF-16 and its byte order; without one the bytes are taken as UTF-8. FF
// FE 41 00 and FE FF 00 41 both give "A". The loop needs two bytes for a unit, so an odd last byte
// is dropped.
std::u16string Decode(const std::string& bytes) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        bool little = b(0) == 0xFF;
        std::u16string out;
        out.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(little ? char16_t(b(i) | (b(i + 1) << 8)) : char16_t((b(i) << 8) | b(i + 1)));
        return out;
    }
    std::string_view utf8(bytes);
    if (utf8.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) utf8.remove_prefix(3);
    return text16::FromUtf8(utf8);
}

// Registry values are escaped so that any text survives a line-based file.
std::u16string Escape(std::u16string_view s) {
    std::u16string out;
    for (char16_t c : s) {
        if (c == u'\\') out += u"\\\\";
        else if (c == u'\n') out += u"\\n";
        else if (c == u'\r') out += u"\\r";
        else if (c == 0) out += u"\\0";
        else out.push_back(c);
    }
    return out;
}

// Undoes Escape. A backslash before any other character yields that character, which also covers
// the doubled backslash, and a single one at the very end is kept as it is.
std::u16string Unescape(std::u16string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'\\' && i + 1 < s.size()) {
            char16_t d = s[++i];
            if (d == u'n') c = u'\n';
            else if (d == u'r') c = u'\r';
            else if (d == u'0') c = 0;
            else c = d;
        }
        out.push_back(c);
    }
    return out;
}

// Walks the lines of an ini text: section(name) for each "[name]" line,
// entry(key, value) for each "key=value" line after one (the value without
// its blanks and one pair of quotes); blank and comment lines are skipped.
// Answers the number of lines walked.
template <typename OnSection, typename OnEntry>
size_t WalkLines(std::u16string_view text, OnSection section, OnEntry entry) {
    bool inSection = false;
    size_t pos = 0, lines = 0;
    // The test is <= so that a text without a final line break ends cleanly: its last line sets
    // pos to size + 1. A text ending in a break, and an empty text, count one more empty line.
    // "\r\n" counts as two lines, the second one empty, which only affects the count.
    while (pos <= text.size()) {
        ++lines;
        size_t eol = text.find_first_of(u"\r\n", pos);
        if (eol == std::u16string_view::npos) eol = text.size();
        std::u16string_view line = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line.front() == u';' || line.front() == u'#') continue;
        if (line.front() == u'[') {
            // The last "]" closes the name, so "[a]b]" names "a]b" and text after it is ignored.
            // Without a "]" the name is the rest of the line.
            size_t close = line.rfind(u']');
            std::u16string_view name = Trim(line.substr(1, close == std::u16string_view::npos || close == 0
                                                             ? std::u16string_view::npos
                                                             : close - 1));
            section(name);
            inSection = true;
            continue;
        }
        // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
        size_t eq = line.find(u'=');
        if (!inSection || eq == std::u16string_view::npos) continue;
        std::u16string_view key = Trim(line.substr(0, eq));
        std::u16string_view value = Trim(line.substr(eq + 1));
        // At least two characters are needed, or a lone quote would count as both ends. Blanks
        // were trimmed before this, so those inside the quotes stay part of the value.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        entry(key, value);
    }
    return lines;
}

IniFile Parse(std::u16string_view text, bool escaped) {
    IniFile ini;
    // FindOrAdd may move the sections, but the pointer is set anew at every section line, and
    // entries change no section's address. WalkLines reports no entry before the first section, so
    // it is not null when used.
    Section* current = nullptr;
    WalkLines(
        text, [&](std::u16string_view name) { current = &ini.FindOrAdd(name); },
        [&](std::u16string_view key, std::u16string_view value) {
            current->Add(key, escaped ? Unescape(value) : std::u16string(value));
        });
    return ini;
}

// The entries of one section (every "[name]" of it, in file order, the
// first of a key winning); false when the text has no such section. The
// lines walked are added to *lines when given.
bool ScanSection(std::u16string_view text, std::u16string_view folded, Section* out, size_t* lines = nullptr) {
    bool found = false, inside = false;
    const size_t walked = WalkLines(
        text,
        [&](std::u16string_view name) {
            inside = Folded(name) == folded;
            if (inside && !found) {
                out->name = std::u16string(name);
                found = true;
            }
        },
        [&](std::u16string_view key, std::u16string_view value) {
            if (inside) out->Add(key, std::u16string(value));
        });
    if (lines) *lines += walked;
    return found;
}

// A variable set to the empty text is treated as unset. The value is copied because the
// environment's own storage may change later.
std::string EnvPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

void ComputePaths(State& st) {
    st.settingsPath = EnvPath("LORVANTINE_INI");
    if (st.settingsPath.empty()) {
        std::string xdg = EnvPath("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
        if (!xdg.empty() && xdg[0] == '/') {
            st.settingsPath = xdg + "/lorvantine/lorvantine.ini";
        } else {
            std::string home = EnvPath("HOME");
            if (!home.empty()) st.settingsPath = home + "/.config/lorvantine/lorvantine.ini";
        }
    }
    st.registryPath.clear();
    if (!st.settingsPath.empty()) {
        // The directory part keeps its final "/" ("./" for a bare file name).
        size_t slash = st.settingsPath.rfind('/');
        if (slash == std::string::npos) st.registryPath.assign("./");
        else st.registryPath.assign(st.settingsPath, 0, slash + 1);
        st.registryPath.append("lorvantine-registry.ini");
    }
}

void EnsurePaths(State& st) {
    if (st.pathsKnown) return;
    ComputePaths(st);
    st.pathsKnown = true;
}

// The settings section of that name, read from the file on first use.
const Section* SettingsSection(State& st, std::u16string_view name) {
    EnsurePaths(st);
    LazyIni& ini = st.settings;
    if (!ini.read) {
        std::string bytes;
        if (ReadFile(st.settingsPath, &bytes)) ini.text = Decode(bytes);
        // Set even when the read failed: the text stays empty, every section is absent, and the
        // file is not tried again until a reload. fileReads counts that attempt as well.
        ini.read = true;
        ++ini.fileReads;
    }
    return ini.Find(name);
}

// Unlike the settings, the registry is parsed whole and its values are unescaped. A file that
// cannot be read gives an empty store, and that result is kept too.
void EnsureRegistry(State& st) {
    EnsurePaths(st);
    if (st.registryLoaded) return;
    std::string bytes;
    st.registry = ReadFile(st.registryPath, &bytes) ? Parse(Decode(bytes), true) : IniFile{};
    st.registryLoaded = true;
}

// Creates missing parents first: for "/a/b" it sees to "/a", then "/b" inside it. The recursion
// ends at a path that exists, which must be a directory, or at one without a further parent.
bool MakeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st{};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
    // EEXIST is accepted because another process may have created the directory since the stat
    // above.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes the file as a whole: a new file that takes its place once complete.
bool ReplaceFile(const std::string& path, const std::string& data) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(path.substr(0, slash))) return false;
    shFile* file = shFileOpenWrite(text16::FromUtf8(path));
    if (file == nullptr) return false;
    if (shFileWrite(file, data.data(), data.size()) != data.size()) {
        shFileDiscard(file);
        return false;
    }
    return shFileClose(file);
}

// Values are always quoted, so that outer blanks and the value's own quotes survive the trimming
// and the removal of one pair on reading. The value C:\x is written as "C:\\x". Names are written
// as they are, which is why ValidName must pass them before they are stored.
std::string Serialize(const IniFile& ini) {
    std::u16string text;
    for (const Section& s : ini.sections) {
        text += u"[" + s.name + u"]\n";
        for (const auto& e : s.entries) text += e.first + u"=\"" + Escape(e.second) + u"\"\n";
        text += u"\n";
    }
    return text16::ToUtf8(text);
}

// Accepts only names that WalkLines would give back unchanged. Line breaks would split the line,
// "=" would end a key early, and outer blanks would be trimmed away. A key starting with "[", ";"
// or "#" would be read as a section or a comment.
bool ValidName(std::u16string_view s, bool isKey) {
    for (char16_t c : s) {
        if (c == u'\n' || c == u'\r' || c == 0) return false;
        if (isKey && c == u'=') return false;
        if (!isKey && c == u']') return false;
    }
    std::u16string_view t = Trim(s);
    if (t.size() != s.size() || t.empty()) return false;
    if (isKey && (t.front() == u'[' || t.front() == u';' || t.front() == u'#')) return false;
    return true;
}

}  // namespace

// The first request for a name scans the whole text and keeps the outcome, found or not; later
// ones cost a map lookup. The caller must have filled the text first, as SettingsSection does, or
// absence would be remembered wrongly.
const Section* LazyIni::Find(std::u16string_view name) {
    std::u16string folded = Folded(name);
    auto it = sections.find(folded);
    if (it != sections.end()) return it->second.get();
    auto section = std::make_unique<Section>();
    if (!ScanSection(text, folded, section.get(), &linesWalked)) section.reset();
    return sections.emplace(std::move(folded), std::move(section)).first->second.get();
}

// The text is compared whole and without trimming, so a quoted value such as " 1 " with inner
// blanks is off.
bool shIsOnWord(std::u16string_view text) {
    return text16::EqualNoCase(text, u"YES") || text == u"1" || text16::EqualNoCase(text, u"TRUE");
}

std::u16string shProfileString(std::u16string_view section, std::u16string_view key,
                               std::u16string_view defaultValue) {
    State& st = GetState();
    std::lock_guard<std::mutex> guard(st.lock);
    const Section* s = SettingsSection(st, section);
    const std::u16string* v = s ? s->Get(key) : nullptr;
    // The value is copied while the lock is held, so it outlives a reload. A key present with an
    // empty value gives the empty text, not the default.
    return v ? *v : std::u16string(defaultValue);
}

size_t shProfileRead(std::u16string_view section, std::u16string_view key, const char16_t* defaultValue,
                     char16_t* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    std::u16string v = shProfileString(section, key, defaultValue ? std::u16string_view(defaultValue) : u"");
    // One place is kept for the NUL; capacity is at least 1 here, so the subtraction cannot wrap.
    // With capacity 3, a value of one letter and one surrogate pair has size 3 and n becomes 2;
    // the cut would fall inside the pair, so n drops to 1.
    size_t n = v.size() < capacity - 1 ? v.size() : capacity - 1;
    // Do not leave half of a surrogate pair at the cut.
    if (n < v.size() && n > 0 && v[n - 1] >= 0xD800 && v[n - 1] <= 0xDBFF) --n;
    v.copy(buffer, n);
    buffer[n] = 0;
    return n;
}

long shProfileInt(std::u16string_view section, std::u16string_view key, long defaultValue) {
    // An absent key gives the empty text, which holds no digit, so the default comes back from the
    // conversion.
    return shProfileTextToInt(shProfileString(section, key, u""), defaultValue);
}

bool shIniFileRead(const std::string& path, std::u16string_view section, std::u16string_view key,
                   std::u16string* value) {
    std::string bytes;
    if (!ReadFile(path, &bytes)) return false;
    Section found;
    // The decoded text is a temporary that lasts until the end of this condition, which is enough
    // because ScanSection copies names and values into found.
    if (!ScanSection(Decode(bytes), Folded(section), &found)) return false;
    const std::u16string* v = found.Get(key);
    if (v == nullptr) return false;
    *value = *v;
    return true;
}

long shProfileTextToInt(std::u16string_view text, long defaultValue) {
    std::u16string_view s = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return defaultValue;
    long long n = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        n = n * 10 + (s[i] - u'0');
        // The cap is one above the largest positive result, so that -2147483648 comes out exactly.
        // Each further digit exceeds the limit again and resets n to the cap, so no number of
        // digits overflows it. A positive value is brought down to 2147483647 after the loop.
        if (n > 0x7FFFFFFFLL) n = 0x80000000LL;  // saturate
    }
    if (negative) n = -n;
    if (n > 0x7FFFFFFFLL) n = 0x7FFFFFFFLL;
    return long(n);
}

bool shProfileSwitch(std::u16string_view section, std::u16string_view key, std::u16string_view defaultValue) {
    return shIsOnWord(shProfileString(section, key, defaultValue));
}

std::string shSettingsPath() {
    State& st = GetState();
    std::lock_guard<std::mutex> guard(st.lock);
    EnsurePaths(st);
    return st.settingsPath;
}

std::string shRegistryPath() {
    State& st = GetState();
    std::lock_guard<std::mutex> guard(st.lock);
    EnsurePaths(st);
    return st.registryPath;
}

shSettingsWork shSettingsWorkDone() {
    State& st = GetState();
    std::lock_guard<std::mutex> guard(st.lock);
    shSettingsWork work;
    work.fileReads = st.settings.fileReads;
    work.linesWalked = st.settings.linesWalked;
    // Sections remembered as absent are null and are skipped.
    for (const auto& [name, section] : st.settings.sections)
        if (section) work.entriesKept += section->entries.size();
    return work;
}

void shSettingsReload() {
    State& st = GetState();
    std::lock_guard<std::mutex> guard(st.lock);
    st.pathsKnown = false;
    st.registryLoaded = false;
    // A fresh LazyIni also sets the work counters back to zero.
    st.settings = LazyIni{};
    st.registry = IniFile{};
}

bool shRegistryRead(std::u16string_view keyPath, std::u16string_view valueName, std::u16string* value) {
    State& st = GetState();
    std::lock_guard<std::mutex> guard(st.lock);
    EnsureRegistry(st);
    const std::u16string* v = st.registry.Get(keyPath, valueName.empty() ? u"@" : valueName);
    if (!v) return false;
    // value may be null, which makes the call a plain test for existence.
    if (value) *value = *v;
    return true;
}

bool shRegistryWrite(std::u16string_view keyPath, std::u16string_view valueName, std::u16string_view value) {
    if (valueName.empty()) valueName = u"@";
    // Checked before the lock is taken or a file is touched, so a refused name changes nothing.
    if (!ValidName(keyPath, false) || !ValidName(valueName, true)) return false;
    State& st = GetState();
    std::lock_guard<std::mutex> guard(st.lock);
    EnsureRegistry(st);
    if (st.registryPath.empty()) return false;
    // Start from the file as it is now, so that other writers' values stay.
    std::string bytes;
    IniFile fresh = ReadFile(st.registryPath, &bytes) ? Parse(Decode(bytes), true) : IniFile{};
    fresh.Set(keyPath, valueName, value);
    if (!ReplaceFile(st.registryPath, Serialize(fresh))) return false;
    // The copy in memory changes only after the file was replaced, so after a failed write reads
    // still give the old values.
    st.registry = std::move(fresh);
    return true;
}
