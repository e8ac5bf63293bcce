/*
 * Gathers the settings that one page generation works from. Build copies switches from the
 * generator's runtime state, evaluates the definition's attributes through EvalWebLong and
 * EvalWebText, and settles the page size and first row. Those two and the new generation stamp are
 * also written to the state, so a later Build on the same state finds the paging already set.
 * ComposeJSURL depends on Build having filled the resource base and script files.
 * WebScriptModuleOf stands apart and maps a script section's name to the external file that may
 * replace it.
 */
#include "web/web_gen_args.h"

#include "core/instance.h"
#include "data/table_data.h"
#include "definition/web_settings.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_opcodes.h"
#include "platform/shr/clock.h"
#include "web/web_eval.h"
#include "web/web_names.h"

LXWebGenArgs::LXWebGenArgs() = default;
LXWebGenArgs::~LXWebGenArgs() = default;

// Evaluated text is valid only until its attribute is evaluated again, so a copy is stored in
// kept_ and lives as long as this object does. The container must not move its elements as it
// grows, because a short string holds its characters inside itself and earlier pointers would
// dangle. Null stays null.
const char16_t* LXWebGenArgs::Keep(const char16_t* text) {
    if (text == nullptr) return nullptr;
    return kept_.emplace_back(text).c_str();
}

int32_t LXWebGenArgs::ComposeJSURL(WebScriptFile file, std::u16string* url) const {
    return ComposeResourceURL(resourceBase, scriptFiles[int(file)], url);
}

void LXWebGenArgs::Build(LXInstance* in) {
    instance = in;
    HTMLGenDefinition* gen = in->htmlGen;
    state = gen != nullptr ? gen->runtime : nullptr;
    // Without a generator state, a private one stands in. The -1 in firstRow and pageRows means
    // not yet set and lets the steps below fill in the defaults.
    if (state == nullptr) {
        ownState_ = std::make_unique<HTMLGenRuntime>();
        state = ownState_.get();
        state->firstRow = -1;
        state->pageRows = -1;
    }

    generationStamp = shUniqueNumber();
    state->generationStamp = generationStamp;

    // Bound only after the fallback above, when state can no longer be null. As a reference it
    // also sees later writes to the state.
    const HTMLGenRuntime& rt = *state;
    fourGLWeb = rt.fourGLWeb;
    renderBackground = rt.renderBackground;
    renderForeground = rt.renderForeground;
    renderGraph = rt.renderGraph;
    // The state holds the opposite sense: it says to skip these objects, so 0 there turns
    // rendering on.
    renderGobsInZeroHeightBand = rt.skipZeroHeightBandObjects == 0;
    queryModeRendering = rt.queryModeRendering;
    shareDataRendering = rt.shareDataRendering;
    shareDataRenderingAsSlave = rt.shareDataRenderingAsSlave;
    qvNetButtonRendering = rt.qvnetButtonRendering;
    disableDataContext = rt.disableDataContext;
    disableRowSelectedState = rt.disableRowSelectedState;
    controlDisable = rt.controlDisable;
    standardCompliant = rt.standardCompliant;
    clientCallbackable = rt.clientCallbackable;
    pageCallbackRendering = rt.pageCallbackRendering;

    const bool preview = in->Flag2(lxFlag2PrintPreview);
    rowFocusIndicator = !preview && in->focusIndicatorKind != 0;
    if (gen != nullptr) {
        resourceBase = Keep(EvalWebText(in, gen->resourceBase));
        // The order must match the values of WebScriptFile, since ComposeJSURL uses them as
        // indexes into scriptFiles.
        AttrExpr* files[5] = {gen->commonJSFile, gen->dateJSFile, gen->numberJSFile, gen->stringJSFile,
                              gen->userJSFile};
        for (int i = 0; i < 5; ++i) scriptFiles[i] = Keep(EvalWebText(in, files[i]));
        tabIndexBase = EvalWebLong(in, gen->tabIndexBase, 0);
    }

    const int16_t style = in->presentationStyle;
    gridStyle = style == lxStyleGrid || style == lxStyleCrosstab || style == lxStyleGridTree;
    // A slotCount of 1 does not count as having columns, so such a report gets no input form.
    const bool hasColumns = in->tableData != nullptr && in->tableData->slotCount > 1;
    inputForm = !preview && hasColumns && rt.displayOnly == 0;

    if (gen != nullptr) {
        // The last argument is used only when the attribute is absent; an attribute that is
        // present decides for itself, even with 0.
        generateJavaScript = EvalWebLong(in, gen->generateJavaScript, 1);
        generateDDLXFrames = EvalWebLong(in, gen->generateDDLXFrames, 1);
        clientEvents = EvalWebLong(in, gen->clientEvents, 1);
        clientValidation = EvalWebLong(in, gen->clientValidation, 1);
        clientScriptable = EvalWebLong(in, gen->clientScriptable, 0);
        clientFormatting = EvalWebLong(in, gen->clientFormatting, 1);
        clientComputedFields = EvalWebLong(in, gen->clientComputedFields, 1);
        firstOnPage = EvalWebLong(in, gen->firstOnPage, 1);
        pagingMethod = gen->pagingMethod;
        // A page size already in the state wins over the attribute. With pageRows at 20 the
        // attribute is not evaluated; at -1 its result is stored, or 0 when it is absent.
        if (state->pageRows == -1) state->pageRows = EvalWebLong(in, gen->pageSize, 0);
    } else if (state->pageRows == -1) {
        state->pageRows = 0;
    }
    pageSize = state->pageRows;
    // Row 0 is the start when nothing has set a first row; a row left by earlier paging is kept.
    if (state->firstRow == -1) state->firstRow = 0;
    firstRowOnPage = state->firstRow;

    if (gen != nullptr) objectName = Keep(EvalWebText(in, gen->objectName));
    masterObjectName = Keep(rt.masterObjectName);
    doubleClickedEvent = rt.doubleClickedEvent;
    rButtonDownEvent = rt.rButtonDownEvent;
    if (gen != nullptr) {
        // Handed over as it stands in the definition, without being evaluated here, unlike the
        // object name.
        selfLink = gen->selfLink;
        encodeSelfLinkArgs = EvalWebLong(in, gen->encodeSelfLinkArgs, 1);
    }
}

int32_t EvalWebLong(LXInstance* instance, AttrExpr* attribute, int32_t absent) {
    if (attribute == nullptr) return absent;
    // Only opHolderBoolean attributes are worked out below; the others go to the general
    // evaluation.
    if (attribute->opcode != opHolderBoolean) return EvalAttrLongRaw(instance, attribute);
    // With no expression, or no instance to evaluate it against, the stored constant is the
    // answer.
    if (attribute->tree == nullptr || instance == nullptr) return attribute->boolConstant;
    EvalContext ctx{instance, instance->tableData, AttrEvalRow(instance)};
    int16_t value = EvalExprBool(attribute->tree, ctx);
    // A result of 0 or 1 is returned as it is; a negative one falls back to boolConstant and not
    // to the absent argument.
    return value >= 0 ? value : attribute->boolConstant;  // null: the constant
}

const char16_t* EvalWebText(LXInstance* instance, AttrExpr* attribute) {
    return attribute != nullptr ? EvalAttrString(instance, attribute) : nullptr;
}

// The module whose external script file may stand in for a section.
bool WebScriptModuleOf(std::u16string_view name, WebScriptFile* file) {
    // The Date row fills all 13 places, so another name there needs a larger array. Shorter rows
    // are padded with null pointers.
    static const struct {
        WebScriptFile file;
        const char16_t* names[13];
    } kModules[] = {
        {WebScriptFile::Common,
         {u"LX_ShowCodeTableDisplayValue", u"CommonClass", u"LX_Between", u"LX_BetweenByFunc", u"LX_In",
          u"LX_InByFunc"}},
        {WebScriptFile::Date,
         {u"DatetimeManagement", u"LX_FormatDate", u"LX_DatetimeCompare", u"LX_DaysAfter", u"LX_SecondsAfter",
          u"LX_DatetimeToDate", u"LX_DatetimeToTime", u"LX_RelativeDate", u"LX_RelativeTime", u"LX_DateCompare",
          u"LX_TimeCompare", u"LX_DayNumber", u"LX_DayName"}},
        {WebScriptFile::Number, {u"NumberManagement", u"LX_FormatNumber", u"LX_Fact", u"LX_Sign", u"LX_Truncate"}},
        {WebScriptFile::String,
         {u"StringManagement", u"LX_FormatString", u"LX_LeftTrim", u"LX_RightTrim", u"LX_ConvertLike", u"LX_Fill",
          u"LX_Mid", u"LX_Replace", u"LX_Right", u"LX_Space", u"LX_WordCap"}},
    };
    for (const auto& m : kModules) {
        for (const char16_t* n : m.names) {
            // The null test must come first, since comparing a view with a null pointer would read
            // through it. The match is exact in case, and *file is left alone when no name fits.
            if (n != nullptr && name == n) {
                *file = m.file;
                return true;
            }
        }
    }
    return false;
}
