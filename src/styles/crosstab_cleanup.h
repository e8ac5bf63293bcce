// Clean-up of a generated crosstab report's objects: the blank header texts
// left by the generator, and every object before a dynamic rebuild.
#pragma once

class LXLorvantine;
struct SyntaxContext;

// Destroys every text object of the last header band whose text is a single
// blank.
void CrossTabCleanupHeader(LXLorvantine* root, SyntaxContext* ctx);
// Destroys every graphic object of every band, so that the objects can be
// made again from the template. The crosstab object's definition stays in
// its band.
void CrossTabCleanupDynamic(LXLorvantine* root, SyntaxContext* ctx);
