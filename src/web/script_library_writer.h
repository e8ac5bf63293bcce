// The client script library writer: the common part of the built-in client
// script template written as a standalone script file that pages include.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int32_t kScriptLibraryFail = int32_t(0x80004005u);      // E_FAIL
constexpr int32_t kScriptLibraryCannotOpen = int32_t(0x80000000u);  // the file cannot be created

// The seven switches of the writer, in order: common classes, date and time,
// number and string management, client events, client scriptable, script
// level 4.0 (always 1), filled from the host's two option words.
void ClientScriptOptionsFromWords(uint32_t first, uint32_t second, int32_t options[7]);

// Writes the chosen sections of a template to the file: 0, kScriptLibraryFail
// for an empty name or an empty template (the empty file stays), or
// kScriptLibraryCannotOpen.
int32_t WriteClientScriptLibraryFrom(std::u16string_view templateText, const char16_t* fileName,
                                     const int32_t options[7]);
