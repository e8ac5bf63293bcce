// What a program gets when an OLE object of a report is dragged onto it,
// taken from the object's snapshot (ole_snapshot.h) the way such a program
// asks for it, and written to a file: the object itself (its storage, as a
// compound file), its object descriptor (the block's bytes) or its picture
// (the metafile of the metafile picture, as a Windows metafile file: the
// placeable header over the picture's window, 96 units to the inch). An
// object whose stored bytes do not load gives only its picture, as it shows
// itself: its frame with the name of an unknown kind.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;
struct OleGobDefinition;

enum class OleSnapshotPart { object, descriptor, picture };

enum : int32_t {
    oleSnapshotWritten = 0,
    oleSnapshotNoObject = -1,    // the object holds no stored object
    oleSnapshotNotGiven = -2,    // the snapshot did not give that format
    oleSnapshotNotWritten = -3,  // the file cannot be written (an older one stays)
    oleSnapshotUnloadable = -4,  // the stored bytes do not load (no object or descriptor)
};

// The snapshot of the object as it is shown (its aspect, the size of its
// rectangle), the part asked for and written to the path.
int32_t WriteOleGobSnapshot(LXInstance* instance, OleGobDefinition* record, OleSnapshotPart part,
                            const std::u16string& path);
