// What the compound-file storage nodes share with the file reader and
// writer: the tree's file and mode, and the bytes of a stream, which stay in
// the file until the stream is first opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/storage.h"

typedef struct _GsfInput GsfInput;
typedef struct _GsfInfile GsfInfile;

struct CompoundTree {
    std::string path;  // UTF-8; empty for a tree without a file
    uint32_t mode = stgmReadWrite | stgmShareExclusive;
    bool dirty = false;        // changed since it was read or written
    bool rootAlive = true;     // false once the root is gone: nodes still held can no longer change
    bool deleteOnRelease = false;
    uint64_t fileSize = 0;     // of the file read, bounds every stream's size
    GsfInfile* source = nullptr;  // the open file, while streams may still be read from it

    CompoundTree() = default;
    CompoundTree(const CompoundTree&) = delete;
    CompoundTree& operator=(const CompoundTree&) = delete;
    ~CompoundTree();
    bool Writable() const { return (mode & (stgmWrite | stgmReadWrite)) != 0; }
};

struct CompoundStreamData {
    std::vector<uint8_t> bytes;
    GsfInput* source = nullptr;  // set while the bytes are still in the file
    uint64_t declared = 0;       // the size the file gives, while not read

    CompoundStreamData() = default;
    CompoundStreamData(const CompoundStreamData&) = delete;
    CompoundStreamData& operator=(const CompoundStreamData&) = delete;
    ~CompoundStreamData();
    uint64_t Size() const { return source != nullptr ? declared : bytes.size(); }
    // Reads the bytes from the file when they are still there: comOk, or
    // stgReadFault when the file gives fewer, comOutOfMemory.
    HRESULT Load();
};

// Access of the reader and writer to a storage node's elements.
struct CompoundAccess {
    using Element = ComStorage::Element;
    static std::vector<ComStorage::Element>& Elements(ComStorage* node) { return node->elements_; }
    static ComIid& ClassId(ComStorage* node) { return node->clsid_; }
    static std::shared_ptr<CompoundTree> Tree(ComStorage* node) { return node->tree_; }
    static ComStorage* NewNode(std::shared_ptr<CompoundTree> tree, bool root, std::u16string_view name = {});
};

// Writes the tree under root to its file (or to bytes when out is given):
// comOk, or stgWriteFault.
HRESULT WriteCompoundTree(ComStorage* root, const std::string& path, std::vector<uint8_t>* out);
// Called once before libgsf is used: its warnings about damaged files are
// not printed.
void QuietCompoundLibrary();
