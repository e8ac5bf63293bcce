// Loads the desktop module from the folder of the running executable, or
// from the folder the installation gives it.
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
    std::string folder(exe, size_t(n));
    folder.resize(folder.rfind('/') + 1);
    // Beside the executable in the build tree; in its own folder once
    // installed.
    std::string path = folder + "lorvantine-desktop.so";
    if (access(path.c_str(), F_OK) != 0) path = folder + LV_DESKTOP_MODULE_DIR "/lorvantine-desktop.so";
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
