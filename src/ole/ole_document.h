// OLE documents: a document groups sites (and child documents) around one
// compound-file storage, so that several objects keep their storages as
// elements of one file. A document without a parent is a compound file on
// disk (or a temporary one that goes with it); a child document is a
// storage inside its parent's. Its operations open, create, save, save as,
// and look up, delete, rename and list the storage's elements, answering
// the container's negative codes. No path of the report makes a document:
// report sites keep their own storages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

class IStorage;
class OleSite;

// The container's codes of the document operations.
enum : int32_t {
    oleDocShareInvalid = -4041,     // a share code outside the table
    oleDocAccessInvalid = -4042,    // an access code outside the table
    oleDocNoStorage = -4059,        // the document has no storage (not open)
    oleDocAccessDenied = -4060,     // the storage refused access to an element
    oleDocElementNotFound = -4061,  // no element of that name
    oleDocElementExists = -4062,    // an element of the new name exists
    oleDocInvalidName = -4063,      // a name the storage does not take
    oleDocNoMemory = -4064,         // memory ran out
    oleDocReverted = -4065,         // the storage was reverted or is read-only
    oleDocElementFailed = -4066,    // any other failure of the storage
    oleDocNotCompoundFile = -4070,  // the file is no compound file
    oleDocParentNoStorage = -4089,  // the parent document has no storage
    oleDocSaveAsInvalidName = -4113,
    oleDocSaveAsAccessDenied = -4114,
    oleDocSaveAsTooManyFiles = -4115,
    oleDocSubStorageFailed = -4136,  // the child's storage neither opened nor was made
    oleDocNullName = -4138,          // no element name
    oleDocNullNewName = -4139,       // no new name
    oleDocNameTooLong = -4140,       // a name longer than an element's
    oleDocCreateFailed = -6018,      // no file could be made
    oleDocNoName = -6026,            // saving a document that has no name
    oleDocCopyFailed = -6050,        // save as could not copy the storage
    oleDocSaveAsCommitFailed = -6051,
    oleDocCommitFailed = -6052,
    oleDocEnumFailed = -6091,   // the storage's elements cannot be listed
    oleDocHasNullName = -6092,  // has element: no name
    oleDocHasNullOut = -6093,   // has element: no answer slot
    oleDocListFailed = -6090,   // list elements: the storage cannot be listed
};

// Access and share codes of the open record (77 means the default: read
// and write, exclusive).
enum : int32_t {
    oleDocReadWrite = 0,
    oleDocRead = 1,
    oleDocWrite = 2,
    oleDocDefault = 77,
    oleDocExclusive = 0,
    oleDocDenyNone = 1,
    oleDocDenyRead = 2,
    oleDocDenyWrite = 3,
};

// Kinds of an open: a file (or a child's storage), or the document's own
// name again.
enum : int32_t { oleDocOpenFile = 0, oleDocOpenReopen = 2 };

// Element kinds that a listing takes.
enum : int32_t { oleDocListStreams = 0, oleDocListStorages = 1, oleDocListAll = 2 };

// The document's states.
enum : int32_t { oleDocIdle = 2, oleDocOpen = 3, oleDocDestroying = 4 };

class OleDocument;

struct OleDocumentOpenRecord {
    char16_t name[129];  // the file, or the element in the parent
    int32_t kind;        // oleDocOpenFile, oleDocOpenReopen
    int32_t access;      // 0 or 77 read-write, 1 read, 2 write
    int32_t share;       // 0 or 77 exclusive, 1 deny none, 2 deny read, 3 deny write
    OleDocument* parent;
    int32_t create;      // replace what is there with a new, empty storage
    int32_t transacted;  // changes wait for a commit
    int32_t convert;
};

class OleDocument {
public:
    // A new, idle document with one reference.
    static OleDocument* Create();
    OleDocument(const OleDocument&) = delete;
    OleDocument& operator=(const OleDocument&) = delete;

    int32_t AddRef();
    // The last reference closes the document and frees it.
    int32_t Release();

    // Closes what is open (its sites, data nodes and children), leaves the
    // parent, forgets the name and the flags: idle again. 0.
    int32_t Close();
    // Opens (or, writing, makes) the file or the child's storage of the
    // record: 0 or a code above.
    int32_t Open(const OleDocumentOpenRecord* record);
    // A temporary compound file that goes when the document does: 0 or
    // oleDocCreateFailed.
    int32_t CreateTemporary();
    // Every site and child saves; a modified document commits. 0 or a code.
    int32_t Save();
    // The storage copied into a new file of that name (or a new storage of
    // that name in the parent), which becomes the document's: 0 or a code.
    int32_t SaveAs(const char16_t* name, OleDocument* parent);
    // The storage (not referenced for the caller); null when not open.
    IStorage* GetStorage() const { return storage_; }
    // *out 1 when the storage holds an element of that name (compared without
    // case), else 0; 0 or a code.
    int32_t HasElement(const char16_t* name, int32_t* out);
    int32_t DeleteElement(const char16_t* name);
    int32_t RenameElement(const char16_t* oldName, const char16_t* newName);
    // Fills a list box (or a combo box) with the names of the storage's
    // elements of a kind (emptied first): 0 or a code.
    int32_t ListElements(HWND list, bool combo, int32_t kind);

    // Sites joining and leaving the document: a site holds a reference.
    void AddSite(OleSite* site);
    void RemoveSite(OleSite* site);
    // A data node with its state (1 closed, 3 in error); closed nodes go at
    // the next save.
    void AddDataNode(int32_t state) { nodes_.push_back(state); }
    size_t DataNodeCount() const { return nodes_.size(); }

    void SetModified(bool modified) { modified_ = modified; }
    bool modified() const { return modified_; }
    bool created() const { return created_; }
    int32_t state() const { return state_; }
    const std::u16string& name() const { return name_; }
    OleDocument* parent() const { return parent_; }
    const std::vector<OleDocument*>& children() const { return children_; }

private:
    OleDocument() = default;
    ~OleDocument();
    void Detach();
    int32_t refs_ = 1;
    std::vector<OleSite*> sites_;
    std::vector<int32_t> nodes_;
    std::vector<OleDocument*> children_;
    OleDocument* parent_ = nullptr;
    std::u16string name_;
    bool modified_ = false;
    bool created_ = false;
    bool temporary_ = false;
    bool locked_ = false;  // holds one of the thread's OLE locks
    int32_t state_ = oleDocIdle;
    IStorage* storage_ = nullptr;
};
