// The rich-text root prepares itself with the rich-text name hash of the
// control window; until the control window exists it prepares like the plain
// root.
#include "definition/lorvantine.h"

int LXRichTextLX::PrepareForUse() {
    return LXLorvantine::PrepareForUse();
}
