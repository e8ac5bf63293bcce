// Loads the desktop module from the folder of the running executable.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "view_module.h"

namespace lvcli {

bool LoadDesktopModule(DesktopModule* module, std::string* why) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        *why = "cannot find the executable's folder";
        return false;
    }
    std::string path(exe, size_t(n));
    path.resize(path.rfind('/') + 1);
    path += "lorvantine-desktop.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* e = dlerror();
        *why = "cannot load the desktop module " + path + (e != nullptr ? std::string(": ") + e : std::string());
        return false;
    }
    module->open = reinterpret_cast<LvcliDesktopOpenFn>(dlsym(handle, "lvcliDesktopOpen"));
    module->run = reinterpret_cast<LvcliDesktopRunFn>(dlsym(handle, "lvcliDesktopRun"));
    if (module->open == nullptr || module->run == nullptr) {
        *why = "the desktop module " + path + " lacks its entries";
        return false;
    }
    return true;
}

}  // namespace lvcli
