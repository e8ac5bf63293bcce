/*
 * Keeps a compound file, or a storage inside another document's storage, open for the sites that
 * work in it. Open or CreateTemporary attaches the storage, the save and element methods work on
 * it and answer a code when there is none, and Close gives it up. Documents form a tree through
 * plain pointers, and a parent closes its children before it releases its own storage. A listed
 * site holds a reference on the document; the last Release closes and deletes it.
 */
#include "ole/ole_document.h"

#include <algorithm>

#include "ole/ole_site.h"
#include "ole/ole_thread.h"
#include "platform/com/storage.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/winconst.h"

namespace {

// The storage mode of an open record's access and share codes: false for a
// code outside their tables (*code says which).
bool ModeOf(const OleDocumentOpenRecord& r, uint32_t* mode, int32_t* code) {
    // The default access is read and write, the default share exclusive. An unknown share code
    // fails after the access bits are already in *mode, so the caller may use *mode only on true.
    switch (r.access) {
    case oleDocReadWrite:
    case oleDocDefault: *mode = stgmReadWrite; break;
    case oleDocRead: *mode = stgmRead; break;
    case oleDocWrite: *mode = stgmWrite; break;
    default: *code = oleDocAccessInvalid; return false;
    }
    switch (r.share) {
    case oleDocExclusive:
    case oleDocDefault: *mode |= stgmShareExclusive; break;
    case oleDocDenyNone: *mode |= stgmShareDenyNone; break;
    case oleDocDenyRead: *mode |= stgmShareDenyRead; break;
    case oleDocDenyWrite: *mode |= stgmShareDenyWrite; break;
    default: *code = oleDocShareInvalid; return false;
    }
    if (r.create != 0) *mode |= stgmCreate;
    if (r.transacted != 0) *mode |= stgmTransacted;
    if (r.convert != 0) *mode |= stgmConvert;
    return true;
}

bool Writes(uint32_t mode) {
    // Write and read-write are separate bits and plain read is zero, so reading shows only by the
    // absence of both.
    return (mode & (stgmWrite | stgmReadWrite)) != 0;
}

// A storage's failure on an element as the document's code.
int32_t ElementCode(HRESULT hr) {
    switch (hr) {
    case stgAccessDenied: return oleDocAccessDenied;
    case stgFileNotFound: return oleDocElementNotFound;
    case stgFileAlreadyExists: return oleDocElementExists;
    case stgInvalidName:
    case stgInvalidParameter: return oleDocInvalidName;
    case stgInsufficientMemory:
    case comOutOfMemory: return oleDocNoMemory;
    case stgReverted: return oleDocReverted;
    default: return oleDocElementFailed;
    }
}

// A creation's failure in save as.
int32_t SaveAsCode(HRESULT hr) {
    // Open also uses these codes when it has to create a file, so a failed open can answer with a
    // save-as code.
    switch (hr) {
    case stgAccessDenied: return oleDocSaveAsAccessDenied;
    case stgTooManyOpenFiles: return oleDocSaveAsTooManyFiles;
    case stgInvalidName:
    case stgInvalidParameter: return oleDocSaveAsInvalidName;
    default: return oleDocCreateFailed;
    }
}

// 0 when the element name can be given to a storage, else its code.
int32_t NameCheck(const char16_t* name, int32_t nullCode) {
    // The caller supplies the code for a null or empty name, which lets RenameElement tell which
    // of its two names is missing. A name of exactly comMaxElementName characters still passes.
    if (name == nullptr || *name == 0) return nullCode;
    if (std::char_traits<char16_t>::length(name) > comMaxElementName) return oleDocNameTooLong;
    return 0;
}

}  // namespace

OleDocument* OleDocument::Create() {
    return new OleDocument();
}

OleDocument::~OleDocument() = default;

int32_t OleDocument::AddRef() {
    return ++refs_;
}

int32_t OleDocument::Release() {
    const int32_t left = --refs_;
    if (left > 0) return left;
    // Must precede Close, which would otherwise set the state back to idle.
    state_ = oleDocDestroying;
    Close();
    delete this;
    return 0;
}

void OleDocument::Detach() {
    // Cuts the links in both directions but leaves the storage open, so SaveAs can use it to move
    // a document to another parent.
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

int32_t OleDocument::Close() {
    // The sites close their objects first, while the document's storage is still open. The list
    // itself is not cleared here, so the sites and their references outlast a close and a reopen.
    for (OleSite* site : sites_) site->CloseObject(true);
    nodes_.clear();
    // Children close with their parent; they stay with whoever holds them.
    std::vector<OleDocument*> children = children_;
    // Runs over a copy because each child's Close ends in Detach, which erases the child from
    // children_.
    for (OleDocument* child : children) child->Close();
    Detach();
    ComRelease(storage_);
    // Undoes only a lock this document obtained, and only once, so that repeated closes keep the
    // thread's locks balanced.
    if (locked_) {
        OleThreadUnlock();
        locked_ = false;
    }
    name_.clear();
    modified_ = created_ = temporary_ = false;
    if (state_ != oleDocDestroying) state_ = oleDocIdle;
    return 0;
}

int32_t OleDocument::Open(const OleDocumentOpenRecord* record) {
    if (record == nullptr) return oleDocNullName;
    uint32_t mode = 0;
    int32_t code = 0;
    if (!ModeOf(*record, &mode, &code)) return code;
    // Reopening names the document's own file again.
    std::u16string name = record->kind == oleDocOpenReopen && record->name[0] == 0
                              ? name_
                              : std::u16string(record->name, std::char_traits<char16_t>::length(record->name));
    if (name.empty()) return oleDocNullName;
    // The name was copied beforehand because Close clears name_, which a reopen may depend on. If
    // a later step fails, the document stays closed.
    if (state_ == oleDocOpen) Close();
    OleDocument* parent = record->parent;
    IStorage* storage = nullptr;
    if (parent == nullptr) {
        // With the create bit the opening is skipped and "not found" is assumed, which leads to
        // creation. Without it a file is created only if none was found and the mode writes; one
        // that exists but cannot be opened is left alone and gives oleDocNotCompoundFile.
        HRESULT hr = (mode & stgmCreate) != 0 ? stgFileNotFound : StgOpenStorage(name.c_str(), nullptr, mode, nullptr, 0, &storage);
        if (hr == stgFileNotFound && Writes(mode)) {
            hr = StgCreateDocfile(name.c_str(), mode | stgmCreate, 0, &storage);
            if (hr < 0) return SaveAsCode(hr);
        } else if (hr < 0) {
            return oleDocNotCompoundFile;
        }
    } else {
        if (parent->storage_ == nullptr) return oleDocParentNoStorage;
        // The limit holds for elements inside a storage; a top-level name is a file path and is
        // not measured.
        if (name.size() > comMaxElementName) return oleDocNameTooLong;
        HRESULT hr = (mode & stgmCreate) != 0 ? stgFileNotFound
                                              : parent->storage_->OpenStorage(name.c_str(), nullptr, mode, nullptr, 0,
                                                                              &storage);
        if (hr < 0 && Writes(mode)) {
            hr = parent->storage_->CreateStorage(name.c_str(), mode | stgmCreate, 0, 0, &storage);
        }
        if (hr < 0) return oleDocSubStorageFailed;
        // Linked only once the storage is there, so a failed open leaves no entry in the parent.
        // Neither side takes a reference; Detach has to remove the link before either document
        // goes.
        parent->children_.push_back(this);
        parent_ = parent;
    }
    storage_ = storage;
    name_ = name;
    created_ = Writes(mode);
    state_ = oleDocOpen;
    // A lock that fails does not fail the open; it only leaves Close nothing to undo.
    locked_ = OleThreadLock() == 0;
    return 0;
}

int32_t OleDocument::CreateTemporary() {
    if (state_ == oleDocOpen) Close();
    IStorage* storage = nullptr;
    // With a null name the storage library picks the file, and it is deleted when the storage is
    // released. As name_ stays empty, Save answers oleDocNoName until SaveAs has given a name.
    if (StgCreateDocfile(nullptr, stgmReadWrite | stgmShareExclusive | stgmCreate | stgmDeleteOnRelease, 0,
                         &storage) < 0) {
        return oleDocCreateFailed;
    }
    storage_ = storage;
    temporary_ = true;
    state_ = oleDocOpen;
    locked_ = OleThreadLock() == 0;
    return 0;
}

int32_t OleDocument::Save() {
    if (name_.empty()) return oleDocNoName;
    if (storage_ == nullptr) return oleDocNoStorage;
    for (OleSite* site : sites_) site->Save(1);
    for (OleDocument* child : children_) child->Save();
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), 1), nodes_.end());
    if (modified_) {
        if (storage_->Commit(0) < 0) return oleDocCommitFailed;
        // Cleared only after the commit succeeded, so after a failure the next Save tries again.
        modified_ = false;
    }
    return 0;
}

int32_t OleDocument::SaveAs(const char16_t* name, OleDocument* parent) {
    if (name == nullptr || *name == 0) return oleDocNullName;
    if (storage_ == nullptr) return oleDocNoStorage;
    // The old storage stays attached until the target is filled and committed, so each failure
    // return leaves the document with its former storage, name and parent.
    IStorage* target = nullptr;
    HRESULT hr = 0;
    if (parent != nullptr) {
        if (parent->storage_ == nullptr) return oleDocParentNoStorage;
        hr = parent->storage_->CreateStorage(name, stgmReadWrite | stgmShareExclusive | stgmCreate, 0, 0, &target);
    } else {
        // The file is transacted: what is copied into it becomes lasting only with the Commit
        // below.
        hr = StgCreateDocfile(name, stgmReadWrite | stgmShareExclusive | stgmCreate | stgmTransacted, 0, &target);
    }
    if (hr < 0) return SaveAsCode(hr);
    // No exclusions are passed, so all streams and nested storages are copied.
    if (storage_->CopyTo(0, nullptr, nullptr, target) < 0) {
        target->Release();
        return oleDocCopyFailed;
    }
    for (OleSite* site : sites_) site->Save(1);
    if (target->Commit(0) < 0) {
        target->Release();
        return oleDocSaveAsCommitFailed;
    }
    // The new storage is the document's from now on.
    ComRelease(storage_);
    storage_ = target;
    name_ = name;
    temporary_ = false;
    modified_ = false;
    // Two null parents also compare equal, so a top-level document saved to another file skips
    // this. Otherwise the old link is cut before a new one is made.
    if (parent != parent_) {
        Detach();
        if (parent != nullptr) {
            parent->children_.push_back(this);
            parent_ = parent;
        }
    }
    return 0;
}

int32_t OleDocument::HasElement(const char16_t* name, int32_t* out) {
    if (name == nullptr) return oleDocHasNullName;
    if (out == nullptr) return oleDocHasNullOut;
    *out = 0;
    IEnumStatStg* elements = nullptr;
    // A missing element is no failure: the answer is 0 with *out at 0, and a code comes back only
    // if the elements cannot be listed.
    if (storage_ == nullptr || storage_->EnumElements(0, nullptr, 0, &elements) < 0 || elements == nullptr)
        return oleDocEnumFailed;
    ComStatStg stat{};
    uint32_t fetched = 0;
    while (*out == 0 && elements->Next(1, &stat, &fetched) == comOk && fetched == 1) {
        if (stat.name != nullptr && text16::CompareNoCase(stat.name, name) == 0) *out = 1;
        // The enumerator allocates each name for the caller, so it is freed on every pass, the
        // matching one included.
        ComTaskFree(stat.name);
    }
    elements->Release();
    return 0;
}

int32_t OleDocument::DeleteElement(const char16_t* name) {
    if (int32_t code = NameCheck(name, oleDocNullName); code != 0) return code;
    if (storage_ == nullptr) return oleDocNoStorage;
    HRESULT hr = storage_->DestroyElement(name);
    if (hr < 0) return ElementCode(hr);
    // Marks the change so that the next Save commits it.
    modified_ = true;
    return 0;
}

int32_t OleDocument::RenameElement(const char16_t* oldName, const char16_t* newName) {
    if (int32_t code = NameCheck(oldName, oleDocNullName); code != 0) return code;
    if (int32_t code = NameCheck(newName, oleDocNullNewName); code != 0) return code;
    if (storage_ == nullptr) return oleDocNoStorage;
    HRESULT hr = storage_->RenameElement(oldName, newName);
    if (hr < 0) return ElementCode(hr);
    modified_ = true;
    return 0;
}

int32_t OleDocument::ListElements(HWND list, bool combo, int32_t kind) {
    if (storage_ == nullptr) return oleDocNoStorage;
    IEnumStatStg* elements = nullptr;
    if (storage_->EnumElements(0, nullptr, 0, &elements) < 0 || elements == nullptr) return oleDocListFailed;
    // Emptied only after the enumeration was obtained, so a failure before this leaves the old
    // entries in the list.
    SendMessageW(list, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    ComStatStg stat{};
    uint32_t fetched = 0;
    while (elements->Next(1, &stat, &fetched) == comOk && fetched == 1) {
        // Elements that are neither streams nor storages appear only with oleDocListAll; an
        // unknown kind leaves the list empty.
        const bool wanted = kind == oleDocListAll || (kind == oleDocListStreams && stat.type == stgtyStream) ||
                            (kind == oleDocListStorages && stat.type == stgtyStorage);
        if (wanted && stat.name != nullptr) {
            SendMessageW(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(stat.name));
        }
        // Freed after the message has returned, and for elements that were passed over too.
        ComTaskFree(stat.name);
    }
    elements->Release();
    return 0;
}

void OleDocument::AddSite(OleSite* site) {
    // A site is listed once and so holds exactly one reference, which RemoveSite gives back.
    if (site == nullptr || std::find(sites_.begin(), sites_.end(), site) != sites_.end()) return;
    sites_.push_back(site);
    AddRef();
}

void OleDocument::RemoveSite(OleSite* site) {
    auto it = std::find(sites_.begin(), sites_.end(), site);
    // An unlisted site holds no reference, so releasing for it would take someone else's.
    if (it == sites_.end()) return;
    sites_.erase(it);
    // Comes last because it may delete the document; no member may be touched afterwards.
    Release();
}
