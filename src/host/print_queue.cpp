#include "host/print_queue.h"

#include <cups/cups.h>
#include <signal.h>

#include "core/instance.h"
#include "platform/shr/shared_library.h"
#include "platform/shr/text16.h"

namespace {

// The entries of libcups, loaded when a print queue is first used.
struct CupsLibrary {
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsServer) server = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsPrintFile2) printFile2 = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    std::string why;  // why it could not be loaded; empty when it was
};

// The library, or null with the reason.
const CupsLibrary* Cups(std::string* why) {
    static const CupsLibrary* loaded = [] {
        auto* l = new CupsLibrary;  // kept for the process's life
        void* so = shSharedLibraryOpen("libcups.so.2", &l->why);
        bool ok = so != nullptr && shSharedLibraryBind(so, "cupsLastErrorString", l->lastErrorString) &&
                  shSharedLibraryBind(so, "cupsServer", l->server) &&
                  shSharedLibraryBind(so, "cupsEncryption", l->encryption) &&
                  shSharedLibraryBind(so, "cupsGetNamedDest", l->getNamedDest) &&
                  shSharedLibraryBind(so, "cupsFreeDests", l->freeDests) &&
                  shSharedLibraryBind(so, "cupsPrintFile2", l->printFile2) &&
                  shSharedLibraryBind(so, "httpConnect2", l->httpConnect2) &&
                  shSharedLibraryBind(so, "httpClose", l->httpClose) && shSharedLibraryBind(so, "ippPort", l->ippPort);
        if (so != nullptr && !ok) l->why = "libcups.so.2 lacks an entry the print queue needs";
        return l;
    }();
    if (!loaded->why.empty()) {
        if (why != nullptr) *why = "the print system cannot be used: " + loaded->why;
        return nullptr;
    }
    return loaded;
}

// libcups ignores SIGPIPE for the whole process once it starts. The host's
// handling of the signal is its own: each call into libcups runs with the
// signal ignored (a print server that hangs up gives an error, not the end
// of the process) and the host's disposition is put back afterwards.
class CupsCall {
public:
    CupsCall() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        saved_ = sigaction(SIGPIPE, &ignore, &host_) == 0;
    }
    ~CupsCall() {
        if (saved_) sigaction(SIGPIPE, &host_, nullptr);
    }
    CupsCall(const CupsCall&) = delete;
    CupsCall& operator=(const CupsCall&) = delete;

private:
    struct sigaction host_ {};
    bool saved_ = false;
};

std::string LastCupsError(const CupsLibrary& cups) {
    const char* text = cups.lastErrorString();
    return text != nullptr && text[0] != 0 ? text : "the print server did not answer";
}

// A connection to the print server the environment names (CUPS_SERVER,
// the client configuration, else the local one); null with the reason when
// it does not answer.
http_t* ConnectToServer(const CupsLibrary& cups, std::string* why) {
    const char* server = cups.server();
    http_t* http =
        cups.httpConnect2(server, cups.ippPort(), nullptr, AF_UNSPEC, cups.encryption(), 1, 5000, nullptr);
    if (http == nullptr) *why = std::string("cannot reach the print server '") + (server != nullptr ? server : "") + "'";
    return http;
}

}  // namespace

bool PrintQueueExists(const std::string& queue, std::string* why) {
    if (queue.empty() || queue.find_first_of("/\\ \t\r\n#") != std::string::npos) {
        *why = "'" + queue + "' is no print queue name";
        return false;
    }
    CupsCall call;  // loading the library is a call into it too
    const CupsLibrary* cups = Cups(why);
    if (cups == nullptr) return false;
    http_t* http = ConnectToServer(*cups, why);
    if (http == nullptr) return false;
    cups_dest_t* dest = cups->getNamedDest(http, queue.c_str(), nullptr);
    cups->httpClose(http);
    if (dest == nullptr) {
        *why = "the print server knows no queue '" + queue + "'";
        return false;
    }
    cups->freeDests(1, dest);
    return true;
}

bool SendToPrintQueue(const std::string& queue, const std::string& file, const std::string& title, std::string* why) {
    CupsCall call;  // loading the library is a call into it too
    const CupsLibrary* cups = Cups(why);
    if (cups == nullptr) return false;
    http_t* http = ConnectToServer(*cups, why);
    if (http == nullptr) return false;
    int job = cups->printFile2(http, queue.c_str(), file.c_str(), title.c_str(), 0, nullptr);
    cups->httpClose(http);
    if (job <= 0) {
        *why = "the print queue '" + queue + "' refused the job: " + LastCupsError(*cups);
        return false;
    }
    return true;
}

std::string DefaultPrintQueue() {
    CupsCall call;
    const CupsLibrary* cups = Cups(nullptr);
    if (cups == nullptr) return {};
    cups_dest_t* dest = cups->getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) return {};
    std::string queue = dest->name != nullptr ? dest->name : "";
    cups->freeDests(1, dest);
    return queue;
}

std::string PrintQueueFor(LXInstance* instance, std::string* why) {
    std::string ignored;
    std::string queue;
    if (instance != nullptr && instance->printerName != nullptr && instance->printerName[0] != 0) {
        queue = text16::ToUtf8(instance->printerName);
        if (!PrintQueueExists(queue, &ignored)) queue.clear();
    }
    if (queue.empty()) queue = DefaultPrintQueue();
    if (queue.empty() && why != nullptr) *why = "there is no print queue to print to";
    return queue;
}

bool PrintPostScriptToQueue(LXInstance* instance, const std::string& file, const std::string& title,
                            std::string* why) {
    const std::string queue = PrintQueueFor(instance, why);
    if (queue.empty()) return false;
    std::string reason;
    if (SendToPrintQueue(queue, file, title, &reason)) return true;
    if (why != nullptr) *why = reason;
    return false;
}
