#include "host/print_queue.h"

#include <cups/cups.h>
#include <signal.h>

#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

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

std::string LastCupsError() {
    const char* text = cupsLastErrorString();
    return text != nullptr && text[0] != 0 ? text : "the print server did not answer";
}

// A connection to the print server the environment names (CUPS_SERVER,
// the client configuration, else the local one); null with the reason when
// it does not answer.
http_t* ConnectToServer(std::string* why) {
    const char* server = cupsServer();
    http_t* http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (http == nullptr) *why = std::string("cannot reach the print server '") + (server != nullptr ? server : "") + "'";
    return http;
}

}  // namespace

bool PrintQueueExists(const std::string& queue, std::string* why) {
    if (queue.empty() || queue.find_first_of("/\\ \t\r\n#") != std::string::npos) {
        *why = "'" + queue + "' is no print queue name";
        return false;
    }
    CupsCall call;
    http_t* http = ConnectToServer(why);
    if (http == nullptr) return false;
    cups_dest_t* dest = cupsGetNamedDest(http, queue.c_str(), nullptr);
    httpClose(http);
    if (dest == nullptr) {
        *why = "the print server knows no queue '" + queue + "'";
        return false;
    }
    cupsFreeDests(1, dest);
    return true;
}

bool SendToPrintQueue(const std::string& queue, const std::string& file, const std::string& title, std::string* why) {
    CupsCall call;
    http_t* http = ConnectToServer(why);
    if (http == nullptr) return false;
    int job = cupsPrintFile2(http, queue.c_str(), file.c_str(), title.c_str(), 0, nullptr);
    httpClose(http);
    if (job <= 0) {
        *why = "the print queue '" + queue + "' refused the job: " + LastCupsError();
        return false;
    }
    return true;
}

std::string DefaultPrintQueue() {
    CupsCall call;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) return {};
    std::string queue = dest->name != nullptr ? dest->name : "";
    cupsFreeDests(1, dest);
    return queue;
}

bool PrintPostScriptToQueue(LXInstance* instance, const std::string& file, const std::string& title,
                            std::string* why) {
    std::string ignored;
    std::string queue;
    if (instance != nullptr && instance->printerName != nullptr && instance->printerName[0] != 0) {
        queue = text16::ToUtf8(instance->printerName);
        if (!PrintQueueExists(queue, &ignored)) queue.clear();
    }
    if (queue.empty()) queue = DefaultPrintQueue();
    if (queue.empty()) {
        if (why != nullptr) *why = "there is no print queue to print to";
        return false;
    }
    std::string reason;
    if (SendToPrintQueue(queue, file, title, &reason)) return true;
    if (why != nullptr) *why = reason;
    return false;
}
