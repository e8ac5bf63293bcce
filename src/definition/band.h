// LXBand: the object over one band definition, owning the graphic objects
// placed in the band; and its kinds.
#pragma once

#include <cstdint>

#include "definition/object.h"

struct BandDefinition;
struct GobDefinition;
struct LXInstance;
class LXGob;

// Band kind codes.
enum LXBandKind : int {
    lxBandBackground = 0,
    lxBandDetail = 1,
    lxBandFooter = 2,
    lxBandForeground = 3,
    lxBandGroupHeader = 4,
    lxBandGroupTrailer = 5,
    lxBandHeader = 6,
    lxBandSummary = 7,
};

class LXBand : public LXVisualObject {
public:
    explicit LXBand(BandDefinition* definition);
    ~LXBand() override;

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    virtual const char16_t* GetKeyword() const { return u"band"; }
    virtual bool IsKind(int kind) const = 0;

    // The graphic object of a definition, appended to the band; null (and
    // nothing appended) for a kind the factory does not know.
    LXGob* CreateGob(LXInstance* instance, GobDefinition* definition);
    int32_t GetHeight() const;

    // The band's object list; none of these destroys an object except
    // RemoveGob and RemoveGobByDefinition.
    void AppendGob(LXGob* gob);
    void PrependGob(LXGob* gob);
    void UnlinkGob(LXGob* gob);
    void RemoveGob(LXGob* gob);
    void RemoveGobByDefinition(const GobDefinition* definition);
    int CountGobsOfKind(int kind) const;
    void InvalidateGobs();

    // Over the band list that starts at this band: the sum of (height in
    // pixels + 1) of every band, of the bands before the band of the given
    // definition, or of the bands after it (0 when it is not in the list).
    int32_t SumListHeights(const LXInstance* instance) const;
    int32_t SumHeightsBefore(const LXInstance* instance, const BandDefinition* definition) const;
    int32_t SumHeightsAfter(const LXInstance* instance, const BandDefinition* definition) const;
    // In a header band list: the definition of header[n]; null when none.
    BandDefinition* FindHeaderByNumber(int n) const;
    // On the detail band: repaints the strip below the last row.
    void RepaintBelowLastRow(LXInstance* instance);
    // The kind code (LXBandKind).
    virtual int Kind() const = 0;

    BandDefinition* definition;
    LXBand* next;  // next band object of a band list
    LXGob* firstGob;
    LXGob* lastGob;
    int32_t autosizeHeight;  // report units
};

class LXDetailBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Accept(LXVisitor* visitor) override;
    const char16_t* GetKeyword() const override { return u"detail"; }
    bool IsKind(int kind) const override { return kind == lxBandDetail; }
    int Kind() const override { return lxBandDetail; }
};

class LXFooterBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Accept(LXVisitor* visitor) override;
    const char16_t* GetKeyword() const override { return u"footer"; }
    bool IsKind(int kind) const override { return kind == lxBandFooter; }
    int Kind() const override { return lxBandFooter; }
};

class LXForegroundBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Describe(SyntaxContext*, const char16_t*) override { return 1; }
    int Modify(SyntaxContext*, const char16_t*) override { return 1; }
    int Accept(LXVisitor* visitor) override;
    bool IsKind(int kind) const override { return kind == lxBandForeground; }
    int Kind() const override { return lxBandForeground; }
};

class LXHeaderBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Accept(LXVisitor* visitor) override;
    const char16_t* GetKeyword() const override { return u"header"; }
    bool IsKind(int kind) const override { return kind == lxBandHeader; }
    int Kind() const override { return lxBandHeader; }
};

class LXSummaryBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Accept(LXVisitor* visitor) override;
    const char16_t* GetKeyword() const override { return u"summary"; }
    bool IsKind(int kind) const override { return kind == lxBandSummary; }
    int Kind() const override { return lxBandSummary; }
};

// The header and trailer bands of a group: the group describes, modifies
// and writes them.
class LXGroupHeaderBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Describe(SyntaxContext*, const char16_t*) override { return -1; }
    int Modify(SyntaxContext*, const char16_t*) override { return -1; }
    bool IsKind(int kind) const override { return kind == lxBandGroupHeader; }
    int Kind() const override { return lxBandGroupHeader; }
};

class LXGroupTrailerBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Describe(SyntaxContext*, const char16_t*) override { return -1; }
    int Modify(SyntaxContext*, const char16_t*) override { return -1; }
    bool IsKind(int kind) const override { return kind == lxBandGroupTrailer; }
    int Kind() const override { return lxBandGroupTrailer; }
};

class LXBackgroundBand final : public LXBand {
public:
    using LXBand::LXBand;
    int Describe(SyntaxContext*, const char16_t*) override { return 1; }
    int Modify(SyntaxContext*, const char16_t*) override { return 1; }
    int Accept(LXVisitor* visitor) override;
    bool IsKind(int kind) const override { return kind == lxBandBackground; }
    int Kind() const override { return lxBandBackground; }
};
