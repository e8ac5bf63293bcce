/*
 * Loads plug-in modules through the dynamic loader for callers that use the Windows module calls,
 * turning every refusal or loader failure into a null result with a last-error code.
 */
#include "platform/win/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

#include "platform/shr/text16.h"
#include "platform/win/winconst.h"

HMODULE LoadLibraryW(LPCWSTR path) {
    std::u16string name = path != nullptr ? path : u"";
    struct stat st{};
    std::string utf8 = text16::ToUtf8(name);
    if (name.empty() || name.front() != u'/' || name.find(u'\0') != std::u16string::npos ||
        ::stat(utf8.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOW resolves the module's symbols here, so a missing one fails the load instead of a
    // later call; RTLD_LOCAL keeps its symbols out of later modules' lookups.
    void* handle = ::dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    void* entry = module != nullptr && name != nullptr ? ::dlsym(module, name) : nullptr;
    if (entry == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(entry);
}

BOOL FreeLibrary(HMODULE module) {
    return module != nullptr && ::dlclose(module) == 0 ? TRUE : FALSE;
}
