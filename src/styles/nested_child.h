// Nested child instances: one child instance serves a report object for
// every parent row; each parent row keeps its copy of the child's data (its
// primary, filter and delete rows and its retrieval arguments) in a
// NestedChildRecord hung in the row's geometry, and activating the child for
// a row swaps that row's data in, releasing it detaches the data again.
// Activations for the same row stack; one for another row while the child
// is active fails. Also here: the scoped activator, the nesting chain's
// depth and path texts, the creation of a row's child (nested_retrieve.cpp)
// and the end of an object's children.
#pragma once

#include <cstdint>
#include <string>

#include "data/buffer.h"

struct BandDefinition;
struct LXInstance;
struct PaintRecord;
struct ReportGobDefinition;
struct RetrievalArgList;

// Record flags.
enum : uint16_t {
    nestedRecordFramed = 0x0100,       // printed inside the parent's pages (pageStart, firstPage)
    nestedRecordUnusable = 0x0200,     // rich-text child, or a crosstab child with arguments outside a composite
    nestedRecordLoadFailed = 0x0400,   // the dataobject could not be loaded
    nestedRecordNoRetrieve = 0x0800,   // reset after its child was destroyed
    nestedRecordOwnRows = 0x1000,      // the child came with rows of its own
    nestedRecordFromFile = 0x2000,     // the child and its rows come from the root's saved-report file
    nestedRecordNoCriteria = 0x4000,   // the criteria could not be applied
    nestedRecordRemeasure = 0x8000,    // measure the child again
};

// Link flags.
enum : uint16_t {
    nestingRecursion = 0x0200,      // root: recursion detected, nothing more is made
    nestingBuffersLive = 0x0400,    // the child's own buffers are live (a retrieve into it runs)
    nestingRetrieveCancelled = 0x1000,  // root: the nested retrieves were cancelled
    nestingPainting = 0x2000,
    nestingMeasuring = 0x4000,
};

struct NestedChildRecord {
    LXInstance* child;  // shared by the records of every row of the object
    int32_t primaryCount, primaryCapacity;
    ItemSlot** primaryRows;  // owned by the record while the child is not active for it
    int32_t filterCount, filterCapacity;
    ItemSlot** filterRows;
    int32_t deleteCount, deleteCapacity;
    ItemSlot** deleteRows;
    RetrievalArgList* retrievalArgs;  // the child's pool
    ReportGobDefinition* object;
    int32_t parentRow;  // 0-based
    int32_t height;     // the child's laid-out height for this row, pixels
    int32_t x, y, previewY;
    // Printing: where the object's top lies within the parent's page
    // (pixels) and that page (0-based, as the parent counts its pages).
    int32_t pageStart, firstPage;
    uint16_t bandCode;
    uint16_t flags;
};

// A row's records of one band kind: entry n - 1 belongs to the band kind's
// n-th report object.
struct NestedChildList {
    int32_t count;
    NestedChildRecord** entries;  // parent's pool
};

// Root only: the first child made for each dataobject name, for recursion
// detection.
struct NestedObjectEntry {
    char16_t* name;  // lower-cased dataobject name, root's pool
    int16_t depth;
    LXInstance* child;
    NestedObjectEntry* next;
};

struct NestedChildNode {
    LXInstance* child;
    NestedChildNode* next;
};

struct NestingLink {
    int32_t x, y, previewY;
    int32_t row;     // the parent row the child was last activated for; -1: none
    int32_t height;  // the child's laid-out height for the active record
    LXInstance* root;
    LXInstance* parent;
    ReportGobDefinition* object;
    NestedObjectEntry* objects;  // root only
    NestedChildRecord* active;   // the record whose data is swapped in; null: none
    struct NestedChildNode* children;  // root only: every child made under the root, newest first
    uint16_t useCount;
    uint16_t bandCode;
    uint16_t flags;
    uint16_t lastMessage;  // root: the id of the last nested-report message (0: none)
};

// The link of an instance (null: none); EnsureNestingLink makes one.
NestingLink* NestingLinkOf(const LXInstance* instance);
NestingLink* EnsureNestingLink(LXInstance* instance);
bool IsNestedChildReport(const LXInstance* instance);
// The outermost parent (the instance itself when it is no nested child).
LXInstance* NestedRootOf(LXInstance* instance);

// The row's list for the band (made with create); null without one, for a
// row outside the primary buffer and for a band that is not the report's.
// A row's nine band slots (detail, header, footer, group header, group
// trailer, foreground, background, unused, summary) are made on first
// request.
NestedChildList* NestedListForRow(LXInstance* parent, const BandDefinition* band, int32_t row, bool create);
// The same as the report's cell state: 1 with the list through out, else 0
// and a null list.
int GetCellState(LXInstance* parent, const BandDefinition* band, int32_t row, NestedChildList** out, bool create);
// The host let go of a transaction record: every nested child of the
// report's report objects (any band, any row) that holds it as its own
// stops using it.
void ForgetNestedTransaction(LXInstance* parent, const void* transaction);
// Marks the record of every detail-band report object, in every row that
// has one already, for measuring again (the object's geometry changed).
void InvalidateBandObjects(LXInstance* parent);
// The row's record for the object (index0 = its 1-based index - 1), or
// null; nothing is made.
NestedChildRecord* GetNestedChildForRow(LXInstance* parent, int index0, int32_t row, const BandDefinition* band);
NestedChildRecord* NestedRecordOf(LXInstance* parent, const ReportGobDefinition* object, int32_t row);

// Activates the object's child for the parent row: the child with that
// row's data swapped in and one more use, or null (no record or child, or
// the child is busy for another row).
LXInstance* GetNestedInstance(LXInstance* parent, int index0, int32_t row, const BandDefinition* band,
                              ReportGobDefinition* object);
LXInstance* ActivateNestedChild(LXInstance* parent, ReportGobDefinition* object, int32_t row);
// Drops one use; at none the row's data is stored back into its record and
// detached from the child.
void ReleaseNestedInstance(LXInstance* child);
// Stores the child's current buffers into the record and detaches them from
// the child (the record owns the rows from then on).
void CaptureNestedRecord(LXInstance* child, NestedChildRecord* record);
// The child's current data into parent row 0's record (the host changed a
// composite report's child).
void WriteBackNestedData(LXInstance* child);

// The scoped activator: remembers the active child and releases it at the
// end when asked to.
class LXNestedReport {
public:
    explicit LXNestedReport(bool releaseOnEnd) : releaseOnEnd_(releaseOnEnd) {}
    virtual ~LXNestedReport();
    LXNestedReport(const LXNestedReport&) = delete;
    LXNestedReport& operator=(const LXNestedReport&) = delete;

    LXInstance* Activate(LXInstance* parent, int index0, int32_t row, const BandDefinition* band,
                         ReportGobDefinition* object);
    void Release();
    LXInstance* Child() const { return child_; }

private:
    LXInstance* parent_ = nullptr;
    LXInstance* child_ = nullptr;
    int32_t row_ = -1;
    bool releaseOnEnd_;
};

// start plus the number of parents above the instance.
int GetNestingDepth(const LXInstance* instance, int start);
// "3" for a child of a root's object 3; "2_3" for the child of that child's
// object 2 (innermost first). A root gives text unchanged.
std::u16string BuildNestedRowPath(const LXInstance* instance, const std::u16string& text = {});
// The same with the parent rows (1-based): "5", then "1_5".
std::u16string BuildNestedInstancePath(const LXInstance* instance, const std::u16string& text = {});
// Releases every held use up the chain of parents.
void ReleaseNestingChain(LXInstance* instance);

// Makes sure the parent row has a usable child for the object (creating the
// child instance for the first row, reusing it for the others) and, with
// retrieve, fills it with that row's data: 1, or 0 after a message.
int RetrieveNestedChild(LXInstance* parent, ReportGobDefinition* object, int32_t row, bool retrieve);
// The same with the record whose child the other rows share given by the
// caller (ownerGiven; null: none yet) instead of found by the object's
// owning row: for rows that stand in the primary buffer for a while
// (deleted and filtered rows read from a file).
int RetrieveNestedChildOwnedBy(LXInstance* parent, ReportGobDefinition* object, int32_t row, bool retrieve,
                               NestedChildRecord* owner, bool ownerGiven);
// Destroys the object's children; with removeRecords the rows' records go,
// else they stay empty, marked not to retrieve again.
void DestroyNestedChildren(LXInstance* parent, ReportGobDefinition* object, bool removeRecords);
// Destroys every nested child of the report's rows (its end).
void DestroyAllNestedChildren(LXInstance* parent);
// Installs the nested-report style's answers into the data layer's hooks.
void InstallNestedDataServices();
// The report of that object name, from the parent's object libraries or as
// NAME.lxs from the host's report folders; null for a name that is a path
// or that nothing holds, with why (may be null) saying so: "cannot be
// found (...)", "cannot be read (PATH)" or "does not compile (PATH: the
// compiler's refusal)".
LXInstance* LoadNestedReport(LXInstance* parent, const char16_t* name, std::u16string* why = nullptr);
// The words that name a nested report object's report that could not be
// made, with why (as LoadNestedReport gives it).
std::u16string NestedReportNotMadeText(const ReportGobDefinition* object, const std::u16string& why);
// The child's arguments from the object's nest arguments on the parent row
// (null after message 39 when they do not match the declared ones).
RetrievalArgList* BuildNestArguments(LXInstance* parent, int32_t row, LXInstance* child, ReportGobDefinition* object);
// Where the children of a report loaded from a saved-report file come from
// (the file layer lends them): the child report of that name stored with
// the root (null when the root has no file or the file no such child), and
// the rows the file keeps for the parent row, read into the child's live
// buffers (1).
struct NestedFileServices {
    LXInstance* (*childFromFile)(LXInstance* parent, const char16_t* name);
    int (*rowsFromFile)(LXInstance* parent, LXInstance* child, ReportGobDefinition* object, int32_t row);
};
void SetNestedFileServices(const NestedFileServices& services);
// The child report of that name stored with the parent's saved-report file
// (through the installed services); null when there is none.
LXInstance* ChildReportFromFile(LXInstance* parent, const char16_t* name);
// True when some parent above a is b or one of b's parents.
bool IsNestedAncestor(LXInstance* a, LXInstance* b);
