// The callbacks of the client script template expander: conditions and
// one-character variables answered from a web run's settings and the values
// a renderer sets before each expansion.
#pragma once

#include <cstdint>

struct LXWebGenArgs;

// The parts of the client library that the reports a page holds (its
// nested reports) use: the page writes the one library they all share, so
// it holds these beside its own.
struct WebLibraryNeeds {
    bool inputForm = false;
    bool clientValidation = false;
    bool clientEvents = false;
    bool clientScriptable = false;
    bool clientFormatting = false;
    bool clientComputedFields = false;
    bool rowFocusIndicator = false;
    // Adds what a page of these settings uses.
    void Add(const LXWebGenArgs& settings);
    void Add(const WebLibraryNeeds& other);
};

class SH_TEMPLATE_ARGS {
public:
    virtual ~SH_TEMPLATE_ARGS() = default;
    // Non-zero for true; the base knows no condition.
    virtual int IsConditionTrue(const char16_t* name);
    // The value of "$" and the character; null for none. Valid until the next call.
    virtual const char16_t* GetVariable(char16_t character);
};

class LXHTMLTemplateArgs : public SH_TEMPLATE_ARGS {
public:
    explicit LXHTMLTemplateArgs(const LXWebGenArgs* settings);
    // Starts the values of one expansion: row, column, object name (null:
    // "no_name") and row offset; the rest back to unset.
    void Init(int32_t row, int32_t column, const char16_t* gobName, int32_t rowOffset);
    void SetSettings(const LXWebGenArgs* settings) { settings_ = settings; }
    // What the conditions answer true beside the settings (null: nothing).
    void SetAlsoNeeded(const WebLibraryNeeds* needs) { alsoNeeded_ = needs; }

    int IsConditionTrue(const char16_t* name) override;
    const char16_t* GetVariable(char16_t character) override;

    // Borrowed texts: the caller keeps them alive through the expansion.
    int32_t row;
    int32_t column;
    const char16_t* action;
    const char16_t* gobName;
    const char16_t* body;
    const char16_t* displayFormat;
    const char16_t* editFormat;
    int32_t autoSelect;
    int32_t numbers[5];
    int32_t flags[5];
    const char16_t* text;
    int32_t rowOffset;
    // Set when an expansion asked for the row ("$R"): otherwise its text is
    // the same for every row. rowReads counts the times it was asked.
    bool rowRead = false;
    int32_t rowReads = 0;
    // When set, "$R" gives this text in place of the row's number (a mark
    // that a caller replaces by each row's number afterwards).
    const char16_t* rowText = nullptr;

private:
    const char16_t* Number(int32_t value);
    char16_t scratch_[64];
    const LXWebGenArgs* settings_;
    const WebLibraryNeeds* alsoNeeded_ = nullptr;
};
