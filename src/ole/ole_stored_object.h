// An object kept as the compound file it was saved in. No object server
// exists on this platform, so an object loaded from bytes, a file or a
// storage stays exactly the bytes it came as: every save hands them back
// unchanged. What the object stored for others to read is read from them:
// its class, the name of its kind ("\1CompObj") and its cached presentation
// ("\2OlePres000" and on), which is what draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/win/types.h"

class IStorage;

// Clipboard formats a cached presentation comes in.
enum : uint32_t { olePresMetafilePict = 3, olePresDib = 8, olePresEnhMetafile = 14 };

// One cached presentation: the format, the aspect, the extent in HIMETRIC
// and the picture's bytes (a device-independent bitmap without its file
// header, or the metafile's records).
struct OlePresentation {
    uint32_t format = 0;
    uint32_t aspect = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> data;
};

class OleStoredObject {
public:
    // The object of compound-file bytes (copied): null when they are no
    // compound file whose structure reads.
    static std::unique_ptr<OleStoredObject> FromBytes(const uint8_t* bytes, size_t size);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const ComIid& classId() const { return classId_; }
    // The name of the object's kind as it stored it; empty when it stored
    // none.
    const std::u16string& userType() const { return userType_; }
    // True when a stream it lists did not read (a chain that loops or runs
    // past the file's end) or a cached presentation does not hold together
    // (its picture longer than its stream): what it stored for others is
    // then partly lost.
    bool damaged() const { return damaged_; }
    // True when the storage holds the persisted properties of a control.
    bool isControl() const { return isControl_; }
    // The presentation drawn for an aspect (content or icon): the first
    // cached one of that aspect in a format that draws, else the first of any
    // aspect; null when none.
    const OlePresentation* PresentationFor(uint32_t aspect) const;
    const std::vector<OlePresentation>& presentations() const { return presentations_; }

    // Draws the object into the rectangle: its presentation stretched over
    // it, or, without one that draws, a frame with the name of its kind
    // (the name given when it stored none).
    void Draw(HDC dc, const RECT& rc, uint32_t aspect, const std::u16string& fallbackName) const;

private:
    OleStoredObject() = default;
    void ReadDescription(IStorage* root);
    std::vector<uint8_t> bytes_;
    ComIid classId_{};
    std::u16string userType_;
    bool isControl_ = false;
    bool damaged_ = false;
    std::vector<OlePresentation> presentations_;
};

// The stream names of a control's persisted properties and of its own
// storage inside an object's storage.
extern const char16_t oleControlPropertyStream[];
extern const char16_t oleControlStorageName[];

// Reads one presentation stream: false when it is damaged.
bool ParseOlePresentation(const uint8_t* bytes, size_t size, OlePresentation* out);
// Reads the user type of a "\1CompObj" stream (the ANSI text, else the
// wide one); empty when it holds none.
std::u16string ParseCompObjUserType(const uint8_t* bytes, size_t size);
// Plays a metafile presentation (Windows or enhanced) over the rectangle:
// false when its bytes are no metafile of that format.
bool DrawMetafilePicture(HDC dc, const RECT& rc, uint32_t format, const uint8_t* bytes, size_t size);
// The frame of an object that shows no picture, with the name of its kind
// inside it: in lines broken between words when they fit the frame, else
// on one line that ends in an ellipsis.
void DrawOleFrame(HDC dc, const RECT& rc, const std::u16string& name);
// The name shown for an object whose kind is not known.
extern const char16_t oleUnknownTypeName[];
// Tells the host (through the diagnostic warnings) that the object named
// (row from 0, or -1 for an object of no row) holds bytes that do not load
// (whole: frameOnly false when part of them showed).
void WarnUnloadableObject(const char16_t* objectName, int32_t row, bool frameOnly);
