/*
 * Holds one process-wide table of function pointers that starts out filled with do-nothing
 * defaults. Installing copies the given entries over the defaults one by one, and callers then
 * reach them through a read-only reference to the same table. Because each slot starts non-null
 * and a null never overwrites it, callers need no check before a call.
 */
#include "core/instance_services.h"

namespace {

LXScreenRenderer* NoRenderer(LXInstance*) {
    return nullptr;
}
void NoRendererRelease(LXScreenRenderer*) {}
void NoSavedReportRelease(SavedReportHolder*) {}
LXInstance* NoLibraryReport(const char16_t* const*, int32_t, const char16_t*, LXHostContext*) {
    return nullptr;
}
void NoCrosstabRelease(LXInstance*) {}
HWND NoWindow(LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LXInstance*) {
    return nullptr;
}
int NoDestroy(LXInstance*) {
    return 0;
}
int NoRootObjects(LXLorvantine*) {
    return 0;
}
void NoRootObjectsRelease(LXLorvantine*) {}
int32_t NoSaveAs(LXInstance*, const SaveAsRequest*) {
    return -100;  // not available
}
bool NoButtonHeld(LXInstance*) {
    return false;
}
// Answers failure and leaves the output string untouched, so a caller must test the result before
// using the text.
bool NoXmlText(LXInstance*, std::u16string*) {
    return false;
}
int NoXmlImport(LXInstance*, const std::function<long(char*, size_t)>&, ImportRequest*, ImportRecordSink*, std::u16string*) {
    return -3;  // no reader for the kind
}
bool NoEditorText(LXInstance*, bool, std::u16string*, bool*) {
    return false;
}
bool NoPutEditorText(LXInstance*, const char16_t*) {
    return false;
}
bool NoExportText(LXInstance*, int, std::u16string*) {
    return false;
}
void NoInvalidate(LXInstance*, const RECT*, BOOL) {}
void NoUpdate(LXInstance*) {}

InstanceServices& Table() {
    // The entries are matched to the struct's fields by position, so both orders must change
    // together. A list that is too short still compiles and leaves the last slots null, which
    // would break the promise that each entry can be called.
    static InstanceServices table{NoRenderer,        NoRendererRelease, NoSavedReportRelease, NoLibraryReport,
                                  NoCrosstabRelease, NoWindow,          NoDestroy,            NoRootObjects,
                                  NoRootObjectsRelease, NoSaveAs, NoButtonHeld, NoXmlText, NoXmlImport,
                                  NoEditorText, NoPutEditorText, NoExportText, NoInvalidate, NoUpdate};
    return table;
}

template <typename F>
void Take(F& slot, F given) {
    if (given != nullptr) slot = given;
}

}  // namespace

// Writes to the table without a lock, so it must not run while another thread is calling through
// it. A second install replaces just the entries it supplies; passing null cannot bring a default
// back. A new field needs its own Take line here.
void InstallInstanceServices(const InstanceServices& s) {
    InstanceServices& t = Table();
    Take(t.createScreenRenderer, s.createScreenRenderer);
    Take(t.destroyScreenRenderer, s.destroyScreenRenderer);
    Take(t.releaseSavedReport, s.releaseSavedReport);
    Take(t.loadLibraryReport, s.loadLibraryReport);
    Take(t.releaseCrosstabBase, s.releaseCrosstabBase);
    Take(t.createControlWindow, s.createControlWindow);
    Take(t.destroyInstance, s.destroyInstance);
    Take(t.createControlRuntimeObjects, s.createControlRuntimeObjects);
    Take(t.destroyControlRuntimeObjects, s.destroyControlRuntimeObjects);
    Take(t.saveAs, s.saveAs);
    Take(t.buttonHeldDown, s.buttonHeldDown);
    Take(t.generateXmlText, s.generateXmlText);
    Take(t.importXmlRecords, s.importXmlRecords);
    Take(t.editorText, s.editorText);
    Take(t.putEditorText, s.putEditorText);
    Take(t.generateExportText, s.generateExportText);
    Take(t.invalidateReport, s.invalidateReport);
    Take(t.updateReport, s.updateReport);
}

const InstanceServices& Services() {
    return Table();
}
