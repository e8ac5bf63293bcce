// RichTextSettings: the rich-text style's settings record, made by the report
// element for presentation style 7 and by the band elements' text attribute.
#pragma once

#include <cstdint>

struct GobDefinition;
struct LXInstance;
struct SyntaxContext;

enum : uint32_t {
    rtOptHeaderFooter = 0x80000000u,
    rtOptWordWrap = 0x40000000u,
    rtOptPopMenu = 0x20000000u,
    rtOptPictureFrame = 0x10000000u,
    rtOptFieldNamesVisible = 0x08000000u,
    rtOptFieldsVisible = 0x04000000u,
    rtOptTabsVisible = 0x02000000u,
    rtOptSpacesVisible = 0x01000000u,
    rtOptReturnsVisible = 0x00800000u,
    rtOptTabBar = 0x00400000u,
    rtOptRulerBar = 0x00200000u,
    rtOptToolBar = 0x00100000u,
    rtOptReadOnly = 0x00080000u,
};

struct RichTextSettings {
    char16_t* initialFile;
    int32_t backColor;
    int32_t inputFieldBackColor;
    int16_t unitScale;  // 1000 for thousandths of an inch, else 2540
    uint32_t options;
    void* module;       // the rich-text control module
    // The texts of the body (detail), header and footer parts.
    char16_t* bodyText;
    char16_t* headerText;
    char16_t* footerText;
    // The input fields: column and compute records without a band, each
    // kind in the order read (linked through the records' next).
    GobDefinition* firstColumnField;
    GobDefinition* lastColumnField;
    GobDefinition* firstComputeField;
    GobDefinition* lastComputeField;
};

// The instance's settings record, made zero-filled on first use (null when
// memory is short).
RichTextSettings* RichTextSettingsOf(LXInstance* instance);
// Keeps a column or compute record read in the rich-text style as an input
// field of the report; false when memory is short.
bool AddRichTextField(LXInstance* instance, GobDefinition* record);
// Writes the input fields: every column field, then every compute field.
void WriteRichTextFields(SyntaxContext* ctx, const LXInstance* instance);
