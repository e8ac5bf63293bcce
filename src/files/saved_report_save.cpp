// Writing the saved-report file: the definition part, the child reports
// and the files made for a save.
#include <algorithm>
#include <cstring>
#include <map>

#include "control/control_window.h"
#include "control/dropdown_helper.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/row_states.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "definition/report_syntax.h"
#include "files/compiled_object.h"
#include "files/data_stream.h"
#include "files/portable_storage.h"
#include "files/qmr_file.h"
#include "files/saved_report.h"
#include "files/nested_data.h"
#include "files/saved_report_ole.h"
#include "files/storage_wrappers.h"
#include "files/stream_io.h"
#include "files/mem_storage.h"
#include "objects/report_gob.h"
#include "styles/nested_child.h"
#include "platform/com/storage.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/files.h"

namespace {

constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;

// Creates a stream and writes bytes into it through the buffered writer.
bool WriteStream(LXStorage* storage, const std::u16string& name, const void* bytes, size_t size) {
    LXStream* stream = nullptr;
    if (storage->CreateStream(name.c_str(), kCreate, 0, 0, &stream) < 0) return false;
    StreamWriter writer(stream->Inner());
    bool ok = writer.Write(bytes, size) && writer.Flush();
    stream->Release();
    return ok;
}

bool WriteText(LXStorage* storage, const std::u16string& name, const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xff));
        bytes.push_back(uint8_t(c >> 8));
    }
    return WriteStream(storage, name, bytes.data(), bytes.size());
}

bool WriteObject(LXStorage* storage, const std::u16string& name, LXInstance* definition) {
    LXStream* stream = nullptr;
    if (storage->CreateStream(name.c_str(), kCreate, 0, 0, &stream) < 0) return false;
    bool ok = WriteCompiledObject(definition, stream->Inner()) == 1;
    stream->Release();
    return ok;
}

// The state-counter table: a report's own, or, for a report that has
// none (and a fresh definition), one entry with every counter 0.
bool WriteStateCounters(LXStorage* storage, const LXInstance* instance) {
    const RowStateTable* table = instance != nullptr && instance->tableData != nullptr ? instance->tableData->rowStates
                                                                                       : nullptr;
    std::vector<RowStateRecord> entries(1, RowStateRecord{0, 0, 0});
    if (table != nullptr && table->count > 0) entries.assign(table->entries, table->entries + table->count);
    std::vector<uint8_t> bytes(4 + 12 * entries.size());
    shWriteLE32(bytes.data(), uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        shWriteLE32(&bytes[4 + 12 * i], entries[i].key);
        shWriteLE32(&bytes[8 + 12 * i], uint32_t(entries[i].changeCount));
        shWriteLE32(&bytes[12 + 12 * i], uint32_t(entries[i].savedCount));
    }
    return WriteStream(storage, u"RSM", bytes.data(), bytes.size());
}

bool WriteFSInfo(LXStorage* storage) {
    uint8_t bytes[132] = {132, 0, 105, 0};
    return WriteStream(storage, u"FSInfo", bytes, sizeof bytes);
}

// The source and compiled object of one report, compiled afresh.
LXInstance* FreshDefinition(LXInstance* instance, std::u16string* source) {
    *source = WriteReportSyntax(instance);
    if (source->empty()) return nullptr;
    return lxCompile(source->c_str(), nullptr, instance->hostContext, 0);
}

struct ChildWriter {
    LXStorage* lxstg;
    LXStorage* olestg;  // the objects of children go beside the report's, or null
    const ChildReportWalk& walk;
    std::map<std::u16string, uint16_t> numbers;
    std::vector<std::u16string> order;
    std::vector<LXInstance*> path;  // the reports being walked, outermost first
    bool ok = true;

    void Walk(LXInstance* report) {
        // A report met again inside its own walk (a child that shows one of
        // its ancestors) is not walked again.
        if (std::find(path.begin(), path.end(), report) != path.end()) return;
        path.push_back(report);
        for (const ChildReport& child : walk(report)) {
            if (child.instance == nullptr || child.name.empty()) continue;
            if (numbers.count(child.name) == 0 && !Save(child)) continue;
            Walk(child.instance);
        }
        path.pop_back();
    }

    bool Save(const ChildReport& child) {
        if (child.name.size() > lookupNameMax || numbers.size() >= 0xFFFF) return false;
        uint16_t number = uint16_t(numbers.size() + 1);
        numbers[child.name] = number;
        order.push_back(child.name);
        std::u16string source;
        LXInstance* fresh = FreshDefinition(child.instance, &source);
        if (fresh == nullptr) {
            ok = false;
            return true;
        }
        ok = WriteText(lxstg, NumberedName(u"source", number), source) &&
             WriteObject(lxstg, NumberedName(u"object", number), fresh) && ok;
        lxDestroyInstance(fresh);
        // A fresh definition holds no object data: the running child's
        // objects give theirs.
        if (olestg != nullptr) SaveOleObjectStreams(olestg, child.instance, number);
        return true;
    }

    bool WriteLookup() {
        std::vector<uint8_t> bytes(4);
        bytes[0] = uint8_t(order.size());
        bytes[1] = uint8_t(order.size() >> 8);
        for (const std::u16string& name : order) {
            uint8_t entry[86] = {};
            for (size_t i = 0; i < name.size(); ++i) {
                entry[2 * i] = uint8_t(name[i] & 0xff);
                entry[2 * i + 1] = uint8_t(name[i] >> 8);
            }
            uint16_t number = numbers[name];
            entry[84] = uint8_t(number & 0xff);
            entry[85] = uint8_t(number >> 8);
            bytes.insert(bytes.end(), entry, entry + sizeof entry);
        }
        return WriteStream(lxstg, u"lxlookup", bytes.data(), bytes.size());
    }
};

}  // namespace

int16_t lxSaveStorageStg(LXStorage* storage, const std::u16string& source, LXInstance* definition) {
    LXStorage* olestg = nullptr;
    if (storage->CreateStorage(u"olestg", kCreate, 0, 0, &olestg) < 0) return -8;
    olestg->Release();
    if (!WriteText(storage, u"source", source)) return 0;
    if (!WriteObject(storage, u"object", definition)) return 0;
    WriteStateCounters(storage, definition);
    return 1;
}

std::vector<ChildReport> CollectChildReports(LXInstance* instance) {
    // A nested child's children are met, row by row, in its parent's walk.
    std::vector<ChildReport> children;
    if (instance == nullptr || instance->tableData == nullptr || IsNestedChildReport(instance)) return children;
    auto add = [&children](const char16_t* name, LXInstance* child) {
        for (const ChildReport& known : children)
            if (known.instance == child && known.name == name) return;
        children.push_back({name, child});
    };
    for (const DropDownColumn& column : DropDownColumnsOf(instance)) add(column.name.c_str(), column.child);
    // A nested child holds its rows, and the records of their children,
    // only while it stands for a parent row: its own children are met then.
    ForEachNestedRecord(instance, [&](LXInstance*, ReportGobDefinition* object, NestedChildRecord* record,
                                      LXInstance* active) {
        if (record->child == nullptr) return;
        add(object->dataobject, record->child);
        if (active != nullptr) {
            for (const DropDownColumn& column : DropDownColumnsOf(active)) add(column.name.c_str(), column.child);
        }
    });
    return children;
}

int SaveChildReports(LXStorage* root, LXInstance* instance, const ChildReportWalk& walk) {
    // Children that were never shown are saved too.
    FillNestedChildrenForSave(instance);
    LXStorage* lxstg = nullptr;
    if (root->CreateStorage(u"lxstg", kCreate, 0, 0, &lxstg) < 0) return 0;
    LXStorage* olestg = nullptr;
    if (root->OpenStorage(u"olestg", nullptr, stgmReadWrite | stgmShareExclusive, nullptr, 0, &olestg) < 0) {
        olestg = nullptr;
    }
    ChildWriter writer{lxstg, olestg, walk, {}, {}, {}, true};
    writer.Walk(instance);
    bool ok = writer.WriteLookup() && writer.ok;
    lxstg->Release();
    if (olestg != nullptr) olestg->Release();
    return ok ? 1 : 0;
}

int32_t SaveQMRFile(LXStorage* root, LXInstance* instance, int rowState) {
    if (root == nullptr || instance == nullptr) return -5;
    std::u16string source;
    LXInstance* fresh = FreshDefinition(instance, &source);
    if (fresh == nullptr) return -1;
    int16_t written = WriteFSInfo(root) ? lxSaveStorageStg(root, source, fresh) : 0;
    if (written != 1) {
        lxDestroyInstance(fresh);
        return -1;
    }
    // The running report's counters in place of the fresh definition's.
    WriteStateCounters(root, instance);
    // The data of the report's OLE objects, then its child reports (with
    // theirs); neither changes the result.
    LXStorage* olestg = nullptr;
    if (root->OpenStorage(u"olestg", nullptr, stgmReadWrite | stgmShareExclusive, nullptr, 0, &olestg) >= 0) {
        SaveOleObjectStreams(olestg, instance, 0);
        olestg->Release();
    }
    SaveChildReports(root, instance);
    // The rows, described as the definition saved beside them has its
    // columns (a report loaded from an older image may hold columns its
    // written source no longer gives); like the child reports, they do not
    // change the result.
    if (instance->tableData != nullptr) WriteAllData(root, instance, rowState != 0, fresh);
    lxDestroyInstance(fresh);
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

int16_t lxSaveFile(LXInstance* instance, const char16_t* fileName) {
    if (instance == nullptr || fileName == nullptr) return 0;
    LXStorage* root = nullptr;
    // Transacted: a file of that name keeps what it held until the Commit
    // puts the complete new one in its place.
    if (CreateWinStorageFile(fileName, kCreate | stgmTransacted, 0, &root) < 0) return 0;
    LXStorage* olestg = nullptr;
    bool ok = root->CreateStorage(u"olestg", kCreate, 0, 0, &olestg) >= 0;
    ComRelease(olestg);
    ok = ok && WriteText(root, u"source", WriteReportSyntax(instance)) && WriteObject(root, u"object", instance);
    ok = root->Commit(0) >= 0 && ok;
    root->Release();
    return ok ? 1 : 0;
}

int32_t SaveReportToFile(LXInstance* instance, const char16_t* fileName, bool portable, std::u16string* refusal) {
    if (instance == nullptr || fileName == nullptr) return -5;
    // A file without the children the report shows would keep it so.
    const std::u16string notMade = NestedChildrenNotMade(instance);
    if (!notMade.empty()) {
        if (refusal != nullptr) *refusal = notMade;
        return saveChildNotMade;
    }
    // The file is written only once everything is in the storage, so that
    // a save that fails leaves a file of that name as it was.
    IStorage* inner = nullptr;
    HRESULT hr = portable ? CreateTempStorage(nullptr, kCreate, 0, &inner)
                          : StgCreateDocfile(fileName, kCreate | stgmTransacted, 0, &inner);
    if (hr < 0) return saveFileNotMade;
    LXStorage* root = nullptr;
    if (WrapStorage(inner, true, &root) < 0) {
        inner->Release();
        return saveFileNotMade;
    }
    int32_t rows = SaveQMRFile(root, instance, 0);
    if (rows >= 0) {
        bool written = false;
        bool tooLarge = false;
        if (portable) {
            std::vector<uint8_t> form;
            bool made = WritePortableBytes(inner, &form);
            tooLarge = made && form.size() > shMaxStoredReportBytes;
            shFile* file = made && !tooLarge ? shFileOpenWrite(fileName) : nullptr;
            written = file != nullptr && shFileWrite(file, form.data(), form.size()) == form.size();
            written = shFileClose(file) && written;
        } else {
            HRESULT committed = root->Commit(0);
            written = committed >= 0;
            tooLarge = committed == stgMediumFull;
        }
        if (!written) rows = tooLarge ? saveFileTooLarge : saveFileNotMade;
    }
    root->Release();
    return rows;
}
