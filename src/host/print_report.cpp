// The host's print entry: a retrieved report printed by its print manager
// into the caller's PDF or PostScript file, or into a temporary PostScript
// file that goes to a print queue once it is complete.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/instance.h"
#include "host/entry_failure.h"
#include "host/host_warnings.h"
#include "host/print_queue.h"
#include "host/render_pages.h"
#include "host/shutdown.h"
#include "host/utf8_source.h"
#include "lorvantine.h"
#include "paint/print_manager.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/draw_warm_up.h"
#include "platform/win/gdi_config.h"

namespace {

// Checks a print call's arguments, has the report retrieved, and prints it from a callback that
// runs while the instance exists. lvPrintReport refuses a bad target, destination, page range or
// copy count before any retrieval, then passes a PrintRequest through RunRetrievedReport's untyped
// context pointer to PrintRetrieved. That callback sets the instance's print options, runs the
// PrintManager and leaves the page and sheet counts in the same request, from which the entry
// copies them to the caller. Output for a queue is handed over only after printing succeeded. The
// message buffer carries the reason for a failure, or the warnings of a run that worked.
struct PrintRequest {
    int target;
    std::string destination;
    const char* pageRange;
    int copies;
    int32_t pages = 0;
    int32_t sheets = 0;
};

// Whether a page range is page numbers from 1 and ranges FROM-TO (FROM <=
// TO) separated by commas, blanks allowed around each.
bool IsPageRange(std::string_view text) {
    size_t at = 0;
    auto blanks = [&] {
        while (at < text.size() && text[at] == ' ') ++at;
    };
    // Takes at most nine digits, so the value cannot overflow; a tenth digit fails the last test.
    // Blanks are skipped before that test, so "1 2" fails as well.
    auto number = [&](uint64_t* value) {
        blanks();
        size_t start = at;
        *value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9)
            *value = *value * 10 + uint64_t(text[at++] - '0');
        blanks();
        return at > start && *value >= 1 && (at >= text.size() || text[at] < '0' || text[at] > '9');
    };
    // "2, 5-7" passes: 2, the comma, then 5 and 7 as a range. "5-3" fails because 3 is below 5,
    // and "1," fails because a number must follow the comma.
    for (;;) {
        uint64_t from = 0;
        uint64_t to = 0;
        if (!number(&from)) return false;
        if (at < text.size() && text[at] == '-') {
            ++at;
            if (!number(&to) || to < from) return false;
        }
        if (at == text.size()) return true;
        // The end of the text was ruled out just above, so this index is within it.
        if (text[at++] != ',') return false;
    }
}

// A temporary file for the queue's document, removed when it goes.
class TempPostScript {
public:
    TempPostScript() {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr && dir[0] != 0 ? dir : "/tmp") + "/lorvantine-print-XXXXXX";
        // mkstemp overwrites the six X in place, so it needs a writable buffer.
        std::string buffer = pattern;
        int fd = mkstemp(buffer.data());
        if (fd >= 0) {
            // The print manager and the queue both take the file by name, so the descriptor is not
            // kept.
            close(fd);
            // Set only on success: an empty path tells PrintRetrieved that no file was made and
            // the destructor that there is nothing to remove.
            path_ = buffer;
        }
    }
    ~TempPostScript() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    // A copy would remove the file while the other object still names it.
    TempPostScript(const TempPostScript&) = delete;
    TempPostScript& operator=(const TempPostScript&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

int PrintRetrieved(LXInstance* instance, void* context, char* message, size_t capacity) {
    auto* request = static_cast<PrintRequest*>(context);
    // A null range leaves the instance's own setting; an empty one is stored and replaces it.
    if (request->pageRange != nullptr)
        instance->printPageRange = shPoolStrDup(instance->pool, text16::FromUtf8(request->pageRange));
    // 0 keeps the report's own number of copies. The entry's limit of 999 fits the 16-bit field.
    if (request->copies > 0) instance->printCopies = int16_t(request->copies);
    PrintManager manager(instance);
    bool queue = request->target == LV_PRINT_TO_QUEUE;
    // Only a queue's document needs a file of its own; a file target is
    // written beside itself and takes its place once complete.
    std::optional<TempPostScript> temp;
    if (queue) {
        // The optional belongs to the whole function, so the file outlives printing and sending
        // and is removed on every return.
        temp.emplace();
        if (temp->Path().empty()) {
            CopyOut("cannot make a temporary file for the print queue", message, capacity);
            return 1;
        }
        manager.SetOutputFile(text16::FromUtf8(temp->Path()), PrintOutput::PostScript);
    } else {
        manager.SetOutputFile(text16::FromUtf8(request->destination),
                              request->target == LV_PRINT_TO_POSTSCRIPT ? PrintOutput::PostScript : PrintOutput::Pdf);
    }
    int rc = manager.PrintReport(false, nullptr, false);
    // Stored before rc is looked at, so the counts reach the caller for a failed print too.
    request->pages = manager.ReportPagesPrinted();
    request->sheets = manager.PagesPrinted();
    // The specific refusals, margins and then page selection, are tested before the general
    // document error, which would otherwise hide their messages.
    if (rc != 0 && !manager.MarginsRefusal().empty()) {
        CopyOut(manager.MarginsRefusal(), message, capacity);
        return 1;
    }
    if (rc != 0 && manager.NoPageSelected()) {
        const int32_t count = manager.ReportPages();
        CopyOut(std::string("the page range '") + (request->pageRange != nullptr ? request->pageRange : "") +
                    "' selects none of the report's pages (it has " + std::to_string(count) + " page" +
                    (count == 1 ? "" : "s") + ")",
                message, capacity);
        return LV_PRINT_PAGES_REFUSED;
    }
    if (rc != 0) {
        std::string why = lvGdiDocumentError();
        if (queue)
            CopyOut("the report could not be printed" + (why.empty() ? std::string() : " (" + why + ")") +
                        "; nothing was sent to the queue",
                    message, capacity);
        else if (!why.empty())
            CopyOut("cannot print to '" + request->destination + "': " + why, message, capacity);
        else
            CopyOut("the report could not be printed to '" + request->destination + "'", message, capacity);
        return 1;
    }
    if (queue) {
        std::string why;
        std::string title = instance->printDocumentName != nullptr && instance->printDocumentName[0] != 0
                                ? text16::ToUtf8(instance->printDocumentName)
                                : "Lorvantine";
        // Reached only with rc 0, so a partly printed document is never queued.
        if (!SendToPrintQueue(request->destination, temp->Path(), title, &why)) {
            CopyOut(why, message, capacity);
            return 1;
        }
    }
    return 0;
}

}  // namespace

extern "C" int lvPrintReport(const char* source, size_t length, const char* database, const char* const* argNames,
                             const char* const* argValues, size_t argCount, int target, const char* destination,
                             const char* pageRange, int copies, int32_t* pages, int32_t* sheets, char* message,
                             size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    // Zeroed before the checks, so a refused argument or an exception leaves 0 in both counts.
    if (pages != nullptr) *pages = 0;
    if (sheets != nullptr) *sheets = 0;
    try {
        if (target != LV_PRINT_TO_PDF && target != LV_PRINT_TO_POSTSCRIPT && target != LV_PRINT_TO_QUEUE) {
            CopyOut("no such print destination", message, capacity);
            return 1;
        }
        if (destination == nullptr || destination[0] == 0) {
            CopyOut(target == LV_PRINT_TO_QUEUE ? "no print queue named" : "no file to print to", message, capacity);
            return 1;
        }
        if (pageRange != nullptr && pageRange[0] != 0 && !IsPageRange(pageRange)) {
            CopyOut(std::string("the page range '") + pageRange +
                        "' is not page numbers from 1 and ranges such as 3-5 separated by commas",
                    message, capacity);
            return LV_PRINT_PAGES_REFUSED;
        }
        // 0 passes here although the message names 1 as the least: it stands for the report's own
        // number.
        if (copies < 0 || copies > 999) {
            CopyOut("copies must be from 1 to 999", message, capacity);
            return 1;
        }
        std::string why;
        // Asked before the run, so an unknown queue is refused without retrieving any rows.
        if (target == LV_PRINT_TO_QUEUE && !PrintQueueExists(destination, &why)) {
            CopyOut(why, message, capacity);
            return 1;
        }
        PrintRequest request{target, destination, pageRange, copies};
        WarningCollector warnings;
        // The pages are drawn once the rows are in.
        lvwin::DrawWarmUp warmUp;
        int rc = RunRetrievedReport(source, length, database, argNames, argValues, argCount, PrintRetrieved, &request,
                                    message, capacity, line, column);
        if (rc == 0) CopyOut(warnings.Text(), message, capacity);
        if (pages != nullptr) *pages = request.pages;
        if (sheets != nullptr) *sheets = request.sheets;
        return rc;
    } catch (...) {
        // Ends every exception here, since none may cross the C interface.
        return EntryFailure(message, capacity);
    }
}

