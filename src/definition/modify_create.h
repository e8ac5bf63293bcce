// The Modify commands that change a report's structure: "create" of a
// graphic object from its element syntax and "destroy" of an object or of a
// table column. They run inside a Modify request and leave re-layout and
// repaint to the Modify entry through the context's Modify state.
#pragma once

struct SyntaxContext;
struct GobDefinition;
class LXLorvantine;
class LXGob;

// "create" element "(" attributes ")": 0 done, 1 refused (an object made
// before a missing closing parenthesis stays made).
int CreateElement(LXLorvantine* root, SyntaxContext* ctx);
// "destroy" name, or "destroy column" name-or-number: 0 done (also for a
// column that does not exist), 1 refused.
int DestroyElement(LXLorvantine* root, SyntaxContext* ctx);
// The column part of "destroy column": 0 in every case but a missing name.
int DestroyColumn(LXLorvantine* root, SyntaxContext* ctx);
// Removes an object: its name leaves both name hashes, every list that
// holds its record forgets it, its record is freed and the object deleted.
void DestroyGob(LXLorvantine* root, SyntaxContext* ctx, LXGob* gob);
// DestroyGob for the object of a record, and the mark that tells the Modify
// entry that an object went.
void DestroyGobByDefinition(LXLorvantine* root, SyntaxContext* ctx, GobDefinition* definition);
