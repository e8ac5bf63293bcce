// The rich-text root prepares itself as the plain root does, with the names
// of its input fields in lower case, and tells the rich-text window about
// its computed fields.
#include <cctype>

#include "control/control_services.h"
#include "core/instance.h"
#include "core/richtext_control.h"
#include "definition/lorvantine.h"
#include "definition/richtext_settings.h"
#include "expression/attr_expr.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Only code units below 128 change, so tolower gets a value in its range and a letter such as "É"
// stays as it is. A null name ends the loop at once.
void LowerInPlace(char16_t* name) {
    for (char16_t* p = name; p != nullptr && *p != 0; ++p) {
        if (*p < 128) *p = char16_t(std::tolower(int(*p)));
    }
}

const char16_t* TextOf(const AttrExpr* e) { return e != nullptr ? e->text : nullptr; }

}  // namespace

void AnnounceRichTextFields(LXInstance* instance) {
    if (instance == nullptr || instance->richText == nullptr) return;
    HWND window = instance->window;
    if (window == nullptr || !IsWindow(window)) return;
    // SendMessageW returns only after the window has handled the message, so the notice can live
    // on the stack. Its address is dead once the loop turns, and a receiver must not keep it.
    for (GobDefinition* r = instance->richText->firstComputeField; r != nullptr; r = r->next) {
        auto* compute = static_cast<ComputeDefinition*>(r);
        RichTextFieldNotice notice{compute->name, TextOf(compute->expression), TextOf(compute->format)};
        SendMessageW(window, kRichTextFieldMessage, 0, reinterpret_cast<LPARAM>(&notice));
    }
}

int LXRichTextLX::PrepareForUse() {
    if (RichTextSettings* rt = instance != nullptr ? instance->richText : nullptr) {
        for (GobDefinition* r = rt->firstColumnField; r != nullptr; r = r->next) LowerInPlace(r->name);
        for (GobDefinition* r = rt->firstComputeField; r != nullptr; r = r->next) LowerInPlace(r->name);
    }
    // The names are lowered first, so the plain root's preparation already sees them in lower
    // case. The fields are announced whatever rc is; without a window the announcement does
    // nothing.
    int rc = LXLorvantine::PrepareForUse();
    AnnounceRichTextFields(instance);
    return rc;
}
