#include "definition/band.h"

#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/band_element.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "definition/visitor.h"
#include "core/instance.h"
#include "objects/gob_factory.h"

LXBand::LXBand(BandDefinition* def)
    : definition(def), next(nullptr), firstGob(nullptr), lastGob(nullptr),
      autosizeHeight(def != nullptr ? def->height : 0) {
    // A band starts without objects: the report root attaches the objects of
    // the band's records once every band exists (AttachBandGobs).
}

namespace {

// The keyword-table name of a band attribute (found without regard to case);
// false when the band kind has no such attribute.
bool BandAttributeName(int kind, const char16_t* attribute, std::u16string_view* name) {
    uint16_t count = 0;
    const KeywordEntry* table = BandAttributeTable(kind, &count);
    int32_t id = FindKeyword(attribute != nullptr ? attribute : u"", table, count);
    if (int16_t(id) < 0) {
        return false;
    }
    *name = table[0].name;
    for (uint16_t i = 0; i < count; ++i) {
        if (table[i].id == id) {
            *name = table[i].name;
        }
    }
    return true;
}

}  // namespace

LXBand::~LXBand() {
    DestroyBandGobs(this);
}

int LXBand::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name;
    if (definition == nullptr || !BandAttributeName(Kind(), attribute, &name)) {
        return -1;
    }
    if (name == u"COLOR") {
        DescribeValue(ctx, definition->color);
    } else if (name == u"POINTER") {
        DescribeValue(ctx, definition->pointer);
    } else if (name == u"HEIGHT") {
        DescribeLong(ctx, definition->height);
    } else if (name == u"HEIGHT.AUTOSIZE") {
        DescribeYesNo(ctx, definition->autosize != 0);
    }
    // TEXT: the rich-text control answers it; outside that style, and
    // without a control, nothing is answered and the request succeeds.
    return 1;
}

int LXBand::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name;
    if (definition == nullptr || !BandAttributeName(Kind(), attribute, &name)) {
        return -1;
    }
    if (lxmod::ParseModifyEquals(ctx) == 0) {
        return 0;
    }
    int16_t err = 0;
    if (name == u"COLOR" || name == u"POINTER") {
        bool pointer = name == u"POINTER";
        AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, pointer ? 43 : 36);
        if (value == nullptr || err != 0) {
            return 0;
        }
        AttrExpr*& slot = pointer ? definition->pointer : definition->color;
        if (pointer) {
            ctx->instance->stateFlags |= lxStatePointerValues;
        }
        FreeExpression(ctx, slot);
        slot = value;
        // Repainting the control and refreshing the mouse pointer belong to
        // the screen renderer, which reads the new value on its next pass.
        return 1;
    }
    if (name == u"HEIGHT") {
        int32_t height = 0;
        if (lxmod::ParseModifyInt(ctx, &height) != 0 && height >= 0) {
            definition->height = height;
            NoteModify(ctx, lxModifyHeightsChanged);
        }
        return 1;
    }
    if (name == u"HEIGHT.AUTOSIZE") {
        int flag = lxmod::ParseModifyBool(ctx, &err);
        if (err != 0) {
            return 0;
        }
        definition->autosize = int16_t(flag != 0 ? 1 : 0);
        NoteModify(ctx, lxModifyLayoutChanged);
        return 1;
    }
    // TEXT: the rich-text control holds it; outside that style, and without
    // a control, nothing happens and the request succeeds.
    return 1;
}

int LXBand::WriteSyntax(SyntaxContext* ctx) {
    if (definition == nullptr) {
        return 0;
    }
    AppendOut(ctx, GetKeyword());
    if (Kind() == lxBandHeader &&
        (definition->next != nullptr || definition->prev != nullptr || definition->headerNumber > 0)) {
        AppendOut(ctx, u"[");
        AppendOutNumber(ctx, definition->headerNumber + 1);
        AppendOut(ctx, u"]");
    }
    AppendOut(ctx, u"(height=");
    AppendOutNumber(ctx, definition->height);
    AppendOut(ctx, u" ");
    WriteAttribute(ctx, definition->color, u"color");
    WriteAttribute(ctx, definition->pointer, u"pointer");
    if (definition->autosize != 0) {
        AppendOut(ctx, u" height.autosize=yes");
    }
    AppendOut(ctx, u")\r\n");
    return 1;
}

int LXBand::Accept(LXVisitor*) {
    return 1;
}

int32_t LXBand::GetHeight() const {
    if (definition != nullptr && definition->autosize != 0) {
        return autosizeHeight;
    }
    return definition != nullptr ? definition->height : 0;
}

int LXDetailBand::Accept(LXVisitor* visitor) {
    return visitor->VisitDetailBand(this);
}

int LXFooterBand::Accept(LXVisitor* visitor) {
    return visitor->VisitFooterBand(this);
}

int LXForegroundBand::Accept(LXVisitor* visitor) {
    return visitor->VisitForegroundBand(this);
}

int LXHeaderBand::Accept(LXVisitor* visitor) {
    return visitor->VisitHeaderBand(this);
}

int LXSummaryBand::Accept(LXVisitor* visitor) {
    return visitor->VisitSummaryBand(this);
}

int LXBackgroundBand::Accept(LXVisitor* visitor) {
    return visitor->VisitBackgroundBand(this);
}
