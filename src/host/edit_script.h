// The edit script of the command-line host: one command a line, run against
// a retrieved report (set an item from text, insert a row, delete a row,
// write the changes), each printing what happened. The verbs form one table;
// a new verb is a new entry.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct LXInstance;
struct shTransaction;

// What the verbs of one script work on and report to.
struct EditSession {
    LXInstance* instance = nullptr;
    // Prints one line of output ("\n" is added).
    void (*print)(void* context, const std::string& line) = nullptr;
    void* printContext = nullptr;
    bool failed = false;            // some command was refused or failed
    std::string itemError;          // the message of the last refused item
    std::string dbError;            // the text of the last database error event
    bool showStatements = false;    // print each statement of an update
    int32_t updateCounts[3] = {};   // inserted, updated, deleted of the last update
    // The connection the session holds for a report with child reports
    // (null: the report connects by itself): an update ends by committing
    // it, or rolling it back when it failed.
    shTransaction* connection = nullptr;
    // Takes the bytes of the file a command writes to standard output ("-"
    // for its FILE), once the file is complete; answers 0 to go on. Null
    // when the host takes none (a script that writes there is refused).
    int (*out)(void* context, const char* bytes, size_t size) = nullptr;
    void* outContext = nullptr;
    bool outStopped = false;  // out refused bytes: the script stops

    void Print(const std::string& line) const { print(printContext, line); }
};

struct EditVerb {
    std::string_view name;
    std::string_view synopsis;  // arguments, as the help shows them
    // What is wrong with the arguments (the rest of the line), empty when
    // they are fine. Checked for every line before any line runs.
    std::string (*check)(std::string_view args);
    // Runs one line; prints its outcome and sets session.failed on failure.
    void (*run)(EditSession& session, std::string_view args);
    // The FILE the line writes (args checked), empty for a line that writes
    // none; null for a verb that never writes one.
    std::string_view (*writes)(std::string_view args) = nullptr;
};

// Every verb, in the order the help lists them.
std::span<const EditVerb> EditVerbs();

// One line of a script split into its verb and arguments; false for a blank
// line or a comment ("#" first).
bool SplitScriptLine(std::string_view line, std::string_view* verb, std::string_view* args);
// The verb of that name (null when none).
const EditVerb* FindEditVerb(std::string_view name);

// Helpers for verbs: a 1-based row number of the primary buffer and a
// column given by name (without case) or number; false with *why.
bool ParseRowNumber(std::string_view text, int32_t* row);
int FindEditColumn(LXInstance* instance, std::string_view text);
// The first blank-separated word of text and the rest after one blank.
std::string_view TakeWord(std::string_view* text);
