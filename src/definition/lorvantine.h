// LXLorvantine: the root object of one report. It wraps the definition
// records that the compiler leaves in the LXInstance into objects, owns the
// settings elements and the run-time helpers of the report window, keeps the
// object-name hash and finds objects for definition records.
//
// Slots 6-18 serve the label, crosstab and rich-text styles; the root's
// defaults do nothing and answer 0.
#pragma once

#include <cstdint>

#include "definition/object.h"

struct shHash;
struct LXInstance;
struct BandDefinition;
struct GroupDefinition;
struct GobDefinition;
struct RowGeometry;
struct GobRuntime;
class LXBand;
class LXGob;
class LXHeaderBand;
class LXGroup;
class LXTable;
class LXTree;
class LXHTMLTable;
class LXHTMLGen;
class LXCSSGen;
class LXJSGen;
class LXXHTMLGen;
class LXXMLGen;
class LXXSLTGen;
class LXXMLExport;
class LXXMLImport;
class LXXHTMLExport;
class LXPDFExport;
class DropDownHelper;
class CheckBoxStyle;
class DropDownStyle;
class RadioButtonStyle;
class EditManager;
class RuntimeHelper;
class GridHelper;
class PrintManager;
class ScrollManager;

// Flag word of the root.
enum : uint32_t {
    lxRootGroupHeaderAutosize = 0x80000000u,  // rows have heights of their own
    lxRootGroupHeaderSuppress = 0x40000000u,
};

class LXLorvantine : public LXVisualObject {
public:
    explicit LXLorvantine(LXInstance* instance);
    ~LXLorvantine() override;

    // Slots 1-4.
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    // Slot 5: after compile, load or a structural Modify.
    virtual int PrepareForUse();
    // Slots 6-15: crosstab style.
    virtual void Calculate(intptr_t a);
    virtual int IsColumnOfGroup(intptr_t a, intptr_t b);
    virtual int MatchesColumnHeader(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual void Regenerate();
    virtual void BuildFromBuffer();
    virtual int ExpandValueExpr(intptr_t a, intptr_t b);
    virtual void SaveAsData(intptr_t a, intptr_t b);
    virtual int GetSourceColumns();
    virtual void ModifyCrosstabGob(intptr_t a, intptr_t b, intptr_t c);
    virtual void SetStatusText(intptr_t a);
    // Slots 16-18: label style.
    virtual void BuildLabelLayout();
    virtual void DrawLabelSheet(intptr_t a, intptr_t b);
    virtual void LabelSlot18();

    // Run-time set-up of a report without a window; 1 done, 0 failed.
    int InitRuntime();
    // The data run time's services for the report (data/runtime.h).
    int32_t LoadInitialRows();
    GobRuntime* EnsureObjectRuntime(GobDefinition* object);
    bool HasColumnObjects() const;
    // Creates the missing run-time helpers and settings elements when a
    // window is made; 1 when everything exists afterwards, 0 otherwise.
    int CreateRuntimeObjects();
    // Wraps every settings record and template list the instance holds in
    // its element object (those not wrapped yet).
    void CreateSettingsObjects();

    // Rebuilds the instance's definition-name hash and the object-name hash
    // from every band (background, headers, detail, summary, footer,
    // foreground, then each group's header and trailer).
    void BuildNameHashes();
    void FreeNameHashes();
    // Enters the named objects of one band, or one object, in both hashes;
    // names are lower-cased in place.
    void AddBandNames(LXBand* band);
    void AddObjectName(LXGob* gob);
    // The group object of a group definition, or null.
    LXGroup* FindGroup(const GroupDefinition* definition) const;
    // The band object of a band definition, or null.
    LXBand* FindBand(const BandDefinition* definition) const;
    // The object (band entry) of a graphic object definition, or null.
    LXGob* FindGob(const GobDefinition* definition) const;
    // Creates a missing band object for a definition made after the root.
    LXBand* EnsureBandObject(BandDefinition* definition);
    // Appends a group object to the group list (the root owns it).
    void AppendGroup(LXGroup* group);
    // Replaces the tree object; null and the current tree are ignored.
    void SetTree(LXTree* newTree);
    // The row's geometry record of this report's view that holds the wanted
    // part (which 1: the row-area height, 0: the group-break part), looking
    // back over earlier rows of the same group run; null when none has it.
    RowGeometry* FindRowGeometry(int32_t row, int which) const;
    // The detail height of a row: its own height when rows have heights of
    // their own, else the detail band's height.
    int32_t GetDetailHeight(int32_t row) const;
    // The height of the group headers that apply to a row.
    int32_t GetRowHeaderExtent(int32_t row) const;
    // The same with the group that breaks at the row given (null: none).
    int32_t RowHeaderExtentFor(const LXGroup* breaking, int32_t row) const;
    // The grid helper's answer for an object; 0 without a grid helper.
    int AskGridHelper(const GobDefinition* definition) const;
    // Maps a file name through the host's callback; 0 without a callback.
    int ResolveFileName(const char16_t* name, char16_t* buffer, int32_t capacity, intptr_t a, intptr_t b);

    // Fields, in order.
    LXGroup* firstGroup;
    LXHeaderBand* firstHeader;
    LXBand* detail;
    LXBand* summary;
    LXBand* footer;
    LXBand* foreground;
    LXBand* background;
    LXInstance* instance;
    LXGroup* lastGroup;
    LXTable* table;
    LXHeaderBand* lastHeader;
    LXHTMLTable* htmlTable;
    LXHTMLGen* htmlGen;
    LXCSSGen* cssGen;
    LXJSGen* jsGen;
    LXXHTMLGen* xhtmlGen;
    LXXMLGen* xmlGen;
    LXXSLTGen* xsltGen;
    LXXMLExport* xmlExport;
    LXXMLImport* xmlImport;
    LXXHTMLExport* xhtmlExport;
    LXPDFExport* pdfExport;
    LXTree* tree;
    int32_t treeShared;
    DropDownHelper* dropDownHelper;
    CheckBoxStyle* checkBoxStyle;
    DropDownStyle* dropDownStyle;
    RadioButtonStyle* radioButtonStyle;
    EditManager* editManager1;
    EditManager* editManager2;
    RuntimeHelper* runtimeHelper;
    GridHelper* gridHelper;
    PrintManager* printManager;
    ScrollManager* scrollManager;
    shHash* objectNames;  // band entries of named objects by lower-cased name
    int32_t reportOption; // 1 after construction
    uint32_t flags;

private:
    void DestroyParts();
    void DestroySettingsObjects();
};

// The root of the label style: every detail object is copied once per
// label of a block (styles/label_layout.cpp).
struct LabelLayoutState;
class LXLabelLX final : public LXLorvantine {
public:
    using LXLorvantine::LXLorvantine;
    ~LXLabelLX() override;
    // Source text and Describe answer with the objects as they were given
    // (the copies' sources are hidden only while the layout stands).
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    // Builds the label copies (removing earlier ones first) and sizes the
    // bands.
    void BuildLabelLayout() override;
    // (row, PaintRecord*): the outlines of the labels of the block at row.
    void DrawLabelSheet(intptr_t a, intptr_t b) override;
    // Removes the label copies.
    void LabelSlot18() override;

    LabelLayoutState* labels = nullptr;
};

// The root of the crosstab style.
class LXCrosstabLX final : public LXLorvantine {
public:
    using LXLorvantine::LXLorvantine;
    void Calculate(intptr_t a) override;
    int IsColumnOfGroup(intptr_t a, intptr_t b) override;
    int MatchesColumnHeader(intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
    void Regenerate() override;
    void BuildFromBuffer() override;
    int ExpandValueExpr(intptr_t a, intptr_t b) override;
    void SaveAsData(intptr_t a, intptr_t b) override;
    int GetSourceColumns() override;
    void ModifyCrosstabGob(intptr_t a, intptr_t b, intptr_t c) override;
    void SetStatusText(intptr_t a) override;
};

// The root of the rich-text style.
class LXRichTextLX final : public LXLorvantine {
public:
    using LXLorvantine::LXLorvantine;
    int PrepareForUse() override;
};

// Lets the expression compiler resolve computed-field names through a hash
// of object definitions by name (null: no computed-field names).
void SetComputedFieldNames(LXInstance* instance, shHash* names);

// Creates the root that fits the instance's presentation style (2 label,
// 4 crosstab, 7 rich text, any other the plain root) and stores it through
// root: 1. A null instance gives 0 and leaves root alone. Throws
// std::bad_alloc when memory is exhausted (nothing is left behind).
int CreateLorvantine(LXInstance* instance, LXLorvantine** root);
