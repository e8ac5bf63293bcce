// Numbering, style and script decisions of one XHTML run, removal of the
// previous run's side files, and the client object names.
#include "web/xhtml_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include "web/web_names.h"

// Decides the numbers, styles and scripts of a page and advances the run state as it goes, so it
// should be called once per page. newStamp is asked only when a first number has to be made.
XhtmlPageDecision DecideXhtmlPage(const XhtmlPageInput& in, XhtmlRunState* state, uint32_t (*newStamp)()) {
    XhtmlPageDecision d;
    d.firstRowOnPage = in.firstRowOnPage;
    // Paging methods count only for XML output without a control window. Method 2 pages in the
    // client, so such a page starts at row 0 whatever row was asked for.
    d.xmlPagingMethod = (in.xmlWeb != 0 && in.hasControlWindow == 0) ? in.pagingMethod : 0;
    const bool clientPaging = d.xmlPagingMethod == 2;
    if (clientPaging) d.firstRowOnPage = 0;

    // Widened before multiplying so that large page sizes cannot overflow. With 100 rows and a
    // span of 20, first row 80 is on the last page but not past it, while 81 is both.
    const int64_t span = int64_t(in.pageSize) * in.rowsPerDetail;
    const bool onLastPage = d.firstRowOnPage >= in.rows - span;
    const bool pastLastPage = d.firstRowOnPage > in.rows - span;

    // Child reports make each page's rows as high as their children: every
    // page places its bands anew, on XML pages too (a page after the first
    // laid out by the first page's style sheet would draw its children over
    // the bands below and past its end).
    const bool mustRegenerate = in.pageSize == 0 || span >= in.rows ||
                                (in.hasNestedReports != 0 && in.isNestedStyle == 0) ||
                                (onLastPage && in.xmlWeb == 0) || in.hasGroups != 0;
    d.regenerateStyles = (mustRegenerate || state->regenerateRequest != 0) && !clientPaging;
    // Adds the last page of XML output with a summary, which the conditions above leave out;
    // methods 1 and 2 are excepted.
    if (d.xmlPagingMethod != 1 && !clientPaging && onLastPage && in.summaryHasHeight != 0) d.regenerateStyles = 1;
    // Set only when nothing else asked for new styles, so it tells a callback refresh from the
    // other reasons even after it is merged into regenerateStyles.
    d.callbackStyleRefresh = d.xmlPagingMethod == 1 && state->callbackRefreshRequest != 0 && d.regenerateStyles == 0;
    d.regenerateStyles |= d.callbackStyleRefresh;

    // A reused stamp leaves the counter alone and clears no earlier files.
    if (in.reuseStamp != 0) {
        d.number = state->styleStamp;
        d.firstGeneration = state->pageCounter == 0;
    } else if (state->styleStamp != 0) {
        // With stamp 1000 and counter 0, the previous number is 1000 and this page gets 1001; the
        // next call clears 1001 and gets 1002.
        d.previousNumber = state->styleStamp + state->pageCounter;
        d.clearPrevious = 1;
        ++state->pageCounter;
        d.number = d.previousNumber + 1;
    } else {
        d.firstGeneration = 1;
        // Without rows the stamp stays 0 unless the client pages, so the next call counts as a
        // first generation again.
        if (in.rows > 0 || clientPaging) {
            // Kept positive: the numbers name files ("%ld").
            state->styleStamp = int32_t(newStamp() & 0x3FFFFFFFu);
            // Zero means that no stamp was made yet, so a masked result of 0 becomes 1.
            if (state->styleStamp == 0) state->styleStamp = 1;
        }
        d.number = state->styleStamp;
        state->pageCounter = 0;
    }

    if (in.xmlWeb != 0) {
        // Reads regenerateStyles after the callback refresh was merged in, so a refreshed page
        // keeps both scripts. Client paging omits exactly one of them, chosen by whether the stamp
        // is reused.
        if (d.xmlPagingMethod == 1 && d.firstGeneration == 0 && d.regenerateStyles == 0)
            d.omitItemScript = d.omitControlScript = 1;
        else if (clientPaging)
            (in.reuseStamp != 0 ? d.omitControlScript : d.omitItemScript) = 1;
    }

    // Stricter than mustRegenerate when the rows just fill the page: 20 rows with a span of 20
    // regenerate the styles, but do not by themselves make them per page.
    d.perPageStyles = (in.pageSize == 0 || in.rows < span || (pastLastPage && in.xmlWeb == 0) ||
                       (onLastPage && in.summaryHasHeight != 0) || in.hasGroups != 0 ||
                       state->regenerateRequest != 0) &&
                      !clientPaging;
    // The request serves one page and is cleared only here, because both style decisions above
    // read it.
    state->regenerateRequest = 0;
    return d;
}

namespace {

// True only when a file was really unlinked, which lets the caller add the results up as a count.
// lstat does not follow symbolic links, so a link is left in place like any other non-regular
// file.
bool RemovePlainFile(const char16_t* publishPath, std::u16string_view prefix, const std::u16string& name) {
    WebOutputNames out;
    if (publishPath == nullptr ||
        BuildOutputNames(u"", publishPath, prefix, name, &out) != WebNameResult::Done || out.path.empty())
        return false;
    struct stat st {};
    if (::lstat(out.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(out.path.c_str()) == 0;
}

}  // namespace

// Works from a decision already made by DecideXhtmlPage and returns how many files went. Style
// sheets and XSLT go only when this page regenerates its styles; otherwise the earlier ones stay.
int RemovePreviousRunFiles(std::u16string_view prefix, const XhtmlPageDecision& d, int32_t xmlWeb,
                           int32_t oldXslDialect, const XhtmlPublishPaths& paths) {
    if (d.clearPrevious == 0) return 0;
    WebFileNaming n;
    n.perPageStyles = 1;  // the numbered names
    n.oldXslDialect = oldXslDialect;
    n.number = d.previousNumber;
    int removed = 0;
    if (xmlWeb != 0) removed += RemovePlainFile(paths.xml, prefix, WebSideFileName(WebSideFile::XmlData, n));
    removed += RemovePlainFile(paths.js, prefix, WebSideFileName(WebSideFile::RowsScript, n));
    if (d.regenerateStyles != 0) {
        removed += RemovePlainFile(paths.css, prefix, WebSideFileName(WebSideFile::StyleSheet, n));
        removed += RemovePlainFile(paths.css, prefix, WebSideFileName(WebSideFile::SecondStyleSheet, n));
        if (xmlWeb != 0) removed += RemovePlainFile(paths.xslt, prefix, WebSideFileName(WebSideFile::Xslt, n));
    }
    return removed;
}

std::u16string XhtmlObjectName(std::u16string_view reportName, int32_t nestedRun, std::u16string_view title) {
    if (!reportName.empty()) return std::u16string(reportName);
    if (nestedRun != 0 && !title.empty() && title != u"Preview - (untitled)") {
        // Takes the last word of the title: "Preview - Orders" gives "Orders". A title without a
        // blank, or ending in one, falls through to the default name.
        size_t blank = title.rfind(u' ');
        if (blank != std::u16string_view::npos && blank + 1 < title.size())
            return std::u16string(title.substr(blank + 1));
    }
    return u"webLX";
}

std::u16string XhtmlShortName(std::u16string_view objectName) {
    constexpr std::u16string_view kLong = u"objWebLorvantineControl";
    // Only the leading part is replaced, so "objWebLorvantineControl_2" becomes "lx_2". substr
    // clamps to the length, so shorter names compare unequal and come back unchanged.
    if (objectName.substr(0, kLong.size()) == kLong) return u"lx" + std::u16string(objectName.substr(kLong.size()));
    return std::u16string(objectName);
}
