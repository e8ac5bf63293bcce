// The pen and brush attribute groups: reading them from source, Describe,
// Modify with the width's repaint of the whole report, writing them back,
// and freeing and compiling them again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "objects/gob_pen_brush.h"
#include "objects_fixture.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"

namespace {

// A context over a text, as the element parsers and Modify have one.
class Context {
public:
    // The context is zeroed first, so outText is null and outLength 0 until something is written;
    // Out relies on that. The owner has to exist before the lexer, which is created under it.
    Context(LXInstance* instance, const std::u16string& text) {
        std::memset(&ctx, 0, sizeof ctx);
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, "test");
        ctx.instance = instance;
        ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, text.c_str());
    }
    // Ends the owner the constructor made. A copied Context would end the same owner a second
    // time, which is why copying is deleted.
    ~Context() { shPoolOwnerDestroy(ctx.pool, ctx.owner); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // Gives the text written so far, or an empty string while outText is still null. The length
    // comes from outLength, so no terminator is needed.
    std::string Out() const {
        return ctx.outText != nullptr ? text16::ToUtf8(std::u16string(ctx.outText, size_t(ctx.outLength))) : "";
    }
    SyntaxContext ctx;
};

TEST(PenBrush, ReadDescribeModifyAndWriteBack) {
    Compiled report(ObjectsReport(""));
    ASSERT_TRUE(report.ok()) << report.Error();
    PenRecord pen{};
    BrushRecord brush{};
    {
        // The second name is in capitals and must still be read as pen.width. The two brush values
        // follow, and then a word that belongs to neither group.
        Context source(report.instance, u"pen.style=\"2\" PEN.WIDTH=\"5\" brush.hatch=\"id * 2\" brush.color=\"255\" other=1");
        int read = 0;
        for (;;) {
            // A negative result means the name is not in the pen group, so the brush parser gets
            // its turn. A result of 0 from the pen parser ends the loop at once and fails the
            // check for -1.
            int r = ParsePenAttribute(&source.ctx, &pen);
            if (r < 0) r = ParseBrushAttribute(&source.ctx, &brush);
            if (r <= 0) {
                EXPECT_EQ(r, -1);  // "other" is left for the owner
                break;
            }
            ++read;
        }
        EXPECT_EQ(read, 4);
        // The refused name is still the next token, so a parser that answers -1 must not consume
        // it.
        EXPECT_EQ(shLexerNextType(source.ctx.lexer), shTokWord);
    }
    {
        Context out(report.instance, u"");
        WritePenAttributes(&out.ctx, &pen);
        WriteBrushAttributes(&out.ctx, &brush);
        EXPECT_EQ(out.Out(), "pen.style=\"2\" pen.width=\"5\" brush.hatch=\"id * 2\" brush.color=\"255\" ");
    }
    {
        Context ask(report.instance, u"");
        // The answers gather in one output with a line feed between them. A null record answers
        // "?", while a name from the other group returns -1 and adds nothing.
        EXPECT_EQ(DescribePenAttribute(&ask.ctx, &pen, u"pen.width"), 1);
        EXPECT_EQ(DescribeBrushAttribute(&ask.ctx, &brush, u"brush.hatch"), 1);
        EXPECT_EQ(DescribePenAttribute(&ask.ctx, nullptr, u"pen.color"), 1);
        EXPECT_EQ(DescribePenAttribute(&ask.ctx, &pen, u"brush.color"), -1);
        EXPECT_EQ(ask.Out(), "5\nid * 2\n?");
    }
    // Shared by the three pen changes below. The width change leaves it true, so the later checks
    // for false prove that ModifyPenAttribute resets it itself, even when it fails.
    bool wide = false;
    {
        Context change(report.instance, u"7");
        EXPECT_EQ(ModifyPenAttribute(&change.ctx, &pen, u"pen.width", &wide), 1);
        EXPECT_TRUE(wide);
        EXPECT_EQ(pen.changed, 1);
    }
    {
        Context change(report.instance, u"'nosuch('");
        // The name belongs to the pen but the value does not compile, so the result is 0 and not
        // -1.
        EXPECT_EQ(ModifyPenAttribute(&change.ctx, &pen, u"pen.color", &wide), 0);
        EXPECT_FALSE(wide);
    }
    {
        Context change(report.instance, u"3");
        EXPECT_EQ(ModifyPenAttribute(&change.ctx, &pen, u"pen.color", &wide), 1);
        EXPECT_FALSE(wide);
        EXPECT_EQ(ModifyBrushAttribute(&change.ctx, &brush, u"font.face"), -1);
    }
    {
        Context out(report.instance, u"");
        WritePenAttributes(&out.ctx, &pen);
        EXPECT_EQ(out.Out(), "pen.style=\"2\" pen.width=\"7\" pen.color=\"3\" ");
        // Both calls share this flag, so a tab also joins the last pen name to the first brush
        // name. The names land after the attributes already written to this output, hence find
        // instead of equality.
        bool first = true;
        AppendPenNames(&out.ctx, &first);
        AppendBrushNames(&out.ctx, &first);
        EXPECT_NE(out.Out().find("pen.color\tpen.style\tpen.width\tbrush.color\tbrush.hatch"), std::string::npos);
    }
    // After compiling again the value must still be there with its source text unchanged.
    RecompileBrushValues(report.instance, &brush);
    ASSERT_NE(brush.hatch, nullptr);
    EXPECT_STREQ(text16::ToUtf8(brush.hatch->text).c_str(), "id * 2");
    Context done(report.instance, u"");
    // The records themselves live on the stack; the calls free the values they point to and must
    // null the pointers.
    FreePenValues(&done.ctx, &pen);
    FreeBrushValues(&done.ctx, &brush);
    EXPECT_EQ(pen.width, nullptr);
    EXPECT_EQ(brush.hatch, nullptr);
}

}  // namespace
