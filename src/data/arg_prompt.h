// The retrieval-argument dialog ("Specify Retrieval Arguments"): asks the
// user for the values of the report's declared retrieval arguments when a
// retrieve needs them and none were given, and the conversion of argument
// texts into an argument list that it shares with the host interface.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;
struct RetrievalArg;
struct RetrievalArgList;

// The dialog's resource id and control ids.
constexpr uintptr_t kArgDialogId = 9;
enum : int {
    kArgRowMarker = 110,  // row k: 110 + 5k marker, +1 position, +2 name, +3 type, +4 value edit
    kArgRowStride = 5,
    kArgRows = 4,
    kArgScrollBar = 130,
    kArgHelpButton = 131,
};
constexpr int ArgValueEditId(int row) { return kArgRowMarker + kArgRowStride * row + 4; }

// Runs the dialog modally, owned by the report's top-level window. Answers a
// new list in the report's pool (the caller frees it with
// FreeRetrievalArgs) when the user pressed OK; null when the user cancelled
// (*failed 0), or when no dialog may or can be shown (*failed 1: the
// report or its host allows no prompts, or the dialog was not created).
// initial, when given, holds one text per declared argument (null for
// none): the values the dialog shows to begin with.
RetrievalArgList* PromptRetrievalArguments(LXInstance* instance, int* failed,
                                           const char16_t* const* initial = nullptr);

// A list of the declared arguments from one text per argument; null unless
// the report declares arguments and count equals their number. A text that
// does not convert gives a null value.
RetrievalArgList* RetrievalArgumentsFromTexts(LXInstance* instance, const char16_t* const* texts, int count);

// Converts an argument's text into entry index of an existing list by the
// type the report declares for that argument: a string is copied; a number
// reads with the locale decimal separator; a date, time or datetime must
// read as a valid one of its kind; a decimal reads as a decimal. A list
// argument's text is split into elements at white space and commas (a comma
// belongs to a number where it is the locale decimal separator), an element
// in single quotes keeping its blanks and commas, and each element converts
// as a scalar. A text (or element) that does not convert gives a null value.
// False for an index the report does not declare or when memory ran out.
bool ConvertArgumentText(LXInstance* instance, RetrievalArgList* values, int index, const char16_t* text);
// True when the argument holds a value (a list: every element does).
bool ArgumentHasValue(const RetrievalArg& arg);
// The argument type's text as the dialog shows it ("Number", "Date Array",
// "Decimal", ...); empty for an unknown type.
std::u16string ArgumentTypeText(uint16_t type, bool list);
