/*
 * Accepts the RichTextModule setting only when it starts with "/"; otherwise the path is empty.
 */
#include "core/richtext_control.h"

#include "platform/shr/settings.h"

std::u16string RichTextModulePath() {
    std::u16string path = shProfileString(u"Lorvantine", u"RichTextModule", u"");
    return !path.empty() && path.front() == u'/' ? path : std::u16string();
}
