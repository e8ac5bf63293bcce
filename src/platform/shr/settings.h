// Settings (the profile reader) and the registry store.
//
// Settings come from an ini file: $LORVANTINE_INI when set, else
// $XDG_CONFIG_HOME/lorvantine/lorvantine.ini, else
// $HOME/.config/lorvantine/lorvantine.ini. The file is UTF-8 (a byte-order
// mark is allowed) or UTF-16 with a byte-order mark. Lines are "[section]",
// "key=value", blank, or comments starting with ";" or "#". Sections and keys
// are matched without regard to case; blanks around keys and values are
// dropped, and one pair of matching quotes around a value is removed. The
// first occurrence of a key wins. A missing or unreadable file means every
// read gives its default; it is never an error. The file is read once, on
// first use; shSettingsReload reads it again (tests, or after a change).
//
// The registry calls keep their values in a second ini file beside the
// settings file, "lorvantine-registry.ini": the section is the key path
// (for example "HKEY_CLASSES_ROOT\CLSID\{...}") and the key is the value name
// ("@" for the default value). Writes replace that file atomically.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads a value into buffer like GetPrivateProfileString: copies at most
// capacity - 1 characters and a NUL, returns the number of characters copied
// (without the NUL). A null default is the empty text. capacity 0 copies
// nothing and returns 0.
size_t shProfileRead(std::u16string_view section, std::u16string_view key, const char16_t* defaultValue,
                     char16_t* buffer, size_t capacity);
std::u16string shProfileString(std::u16string_view section, std::u16string_view key,
                               std::u16string_view defaultValue);
// The leading decimal integer of the value (optional sign), like
// GetPrivateProfileInt; the default when the key is absent or has no number.
long shProfileInt(std::u16string_view section, std::u16string_view key, long defaultValue);
// A switch: on when the text (the value, or the default text when the key is
// absent) is "YES", "1" or "TRUE" in any case; anything else is off.
bool shProfileSwitch(std::u16string_view section, std::u16string_view key, std::u16string_view defaultValue);
bool shIsOnWord(std::u16string_view text);

// Reads a value from another ini file (a UTF-8 path), with the rules of the
// settings file: false when the file cannot be read or has no such key.
// The file is read on every call; callers check the path first
// (path_policy.h).
bool shIniFileRead(const std::string& path, std::u16string_view section, std::u16string_view key,
                   std::u16string* value);
// The leading decimal integer of a text as shProfileInt reads it; the
// default when the text holds none.
long shProfileTextToInt(std::u16string_view text, long defaultValue);

// Paths now in effect (UTF-8 file-system paths); empty when no location can
// be formed (no environment at all).
std::string shSettingsPath();
std::string shRegistryPath();
// What the settings reader has done since the last reload: reads of the
// file, lines of its text walked looking for sections, and entries kept from
// the sections asked for. Tests read it to see that reads scan only for the
// sections asked for.
struct shSettingsWork {
    size_t fileReads = 0;
    size_t linesWalked = 0;
    size_t entriesKept = 0;
};
shSettingsWork shSettingsWorkDone();
// Forgets what was read; the next read loads the files again from the paths
// the environment names now.
void shSettingsReload();

// Registry values. Read: true with the value, false when absent.
bool shRegistryRead(std::u16string_view keyPath, std::u16string_view valueName, std::u16string* value);
// Write: true when the file was replaced with the new value.
bool shRegistryWrite(std::u16string_view keyPath, std::u16string_view valueName, std::u16string_view value);
