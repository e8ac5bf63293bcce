// Message texts of the string table with their place holders filled, and the
// report's modal message box (dialog 11).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/shr/messages.h"
#include "platform/win/types.h"

struct shPool;
struct shPoolOwner;

// The text of the message id with "%d" (low 16 bits, signed), "%ld" (32-bit
// signed) and "%s" (wide text) filled from the values in order, as a new
// block of the pool and owner holding exactly the text and its terminator.
// Id 1 gives null; an id without text gives "Message %d not in resource
// file." with the id. Null when memory is short.
char16_t* FormatMessageById(shPool* pool, shPoolOwner* owner, uint16_t id,
                            std::initializer_list<shMsgArg> values = {});

// The same as a string (empty when there is no text).
std::u16string MessageString(uint16_t id, std::initializer_list<shMsgArg> values = {});

// What the message box of a report needs to know about its report.
struct ReportMessageBox {
    HWND reportWindow = nullptr;       // the report's window; may be null
    bool suppressed = false;           // the host said no messages, or NOUSERPROMPT is on
    const char16_t* title = nullptr;   // MESSAGE.TITLE, or null for "Lorvantine Error"
};

// Texts longer than this go into the scrolling edit control; shorter ones
// (this long included) into the static text.
constexpr int kMessageStaticTextMax = 100;
// Control ids of dialog 11.
constexpr int kMessageEditId = 110;
constexpr int kMessageStaticId = 111;
constexpr uintptr_t kMessageDialogId = 11;

// Shows the text in the report's modal message dialog: nothing happens while
// messages are suppressed; otherwise the top-level window above the report
// window is disabled for the time the dialog runs, owned by the outermost
// ancestor.
void ShowMessageBoxFor(const ReportMessageBox& report, const char16_t* text);

// Climbs from the window to its parents and returns the last one reached;
// with onlyChildren the climb also stops at the first window that is not a
// child window (no WS_CHILD). Null stays null.
HWND GetTopLevelParent(HWND window, bool onlyChildren);

struct LXInstance;
// The report's message box: suppressed while the host's context says no
// prompts or the report's NOUSERPROMPT is on; MESSAGE.TITLE replaces the
// caption.
void ShowReportMessage(LXInstance* instance, const char16_t* text);

// The report's help: nothing (0) when the report names no help file
// (HELP.FILE). An absent topic stands for HELP.TYPEID; HELP.COMMAND 1 asks
// for the topic as a context number (0 without a topic), 2 for the topic as
// a keyword, any other value for the contents. The help engine (the UI
// handler of the window system) answers; the engine opens nothing itself.
int ShowReportHelp(LXInstance* instance, const char16_t* topic);
// The topics of the report's dialogs in LXInstance::helpTypeIds (the
// HELP.TYPEID... attributes).
enum : int {
    helpTopicReport = 0,
    helpTopicImportFile,
    helpTopicRetrieveArgument,
    helpTopicRetrieveCriteria,
    helpTopicSaveAs,
    helpTopicSetCrosstab,
    helpTopicSetFilter,
    helpTopicSetSort,
    helpTopicSetSortExpr,
};
