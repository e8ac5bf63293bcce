// The translation of compiled report expressions into client script: the
// statements of a page function that computes the same value in the browser
// (reading rows and helpers of the client script library), or nothing when
// the expression cannot run there.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ExprNode;
struct LXInstance;

// Library sections a translation asks for, in the order met (repeats kept).
using ScriptSectionList = std::vector<const char16_t*>;

// Result kinds of a translation.
enum : int {
    kScriptBoolean = 0,
    kScriptString = 1,
    kScriptNumber = 2,
    kScriptFormat = 3,   // a format text: the string walk
    kScriptInteger = 4,  // a number truncated to an integer
    kScriptDate = 5,     // date, time or datetime
};

class ExprScriptTranslator {
public:
    ExprScriptTranslator(LXInstance* instance, bool javaScript40);
    ~ExprScriptTranslator();
    ExprScriptTranslator(const ExprScriptTranslator&) = delete;
    ExprScriptTranslator& operator=(const ExprScriptTranslator&) = delete;

    // The statements that assign the value of the statement node (a holder
    // or any tree node) to the target, each line ending in CR LF; null when
    // the expression cannot be translated. Valid until the next call.
    const std::u16string* Translate(int kind, const ExprNode* statement, const char16_t* target,
                                    ScriptSectionList* sections);

    // "/* source */" and a line end; a source that could end the comment or
    // its script element is written so that it cannot.
    static void WriteSourceComment(std::u16string* out, const ExprNode* statement);

    struct Walker;

private:
    std::unique_ptr<Walker> walker_;
};
