// The OLE objects of a saved-report file: the "olestg" storage holds one
// stream per object with an object number, "ole_N" for the report itself
// and "ole_N_C" for the objects of child report C, each a 32-bit length and
// that many bytes of the object's saved form (a compound file). The bytes
// come from the object's site when it holds an object, else from the data
// the object keeps since it was loaded, so an object whose server does not
// exist here is written back exactly as it was read. A stream "ole_N" of
// the report that none of its objects writes (no object of that number) is
// kept as it was read too, byte for byte.
#pragma once

#include <cstdint>
#include <string>

class LXStorage;
struct LXInstance;

// Writes the streams of the report's objects into the open "olestg"
// (child 0: the report itself, with the streams it keeps that no object
// writes). False when a stream could not be written.
bool SaveOleObjectStreams(LXStorage* olestg, LXInstance* instance, int child);
// Reads the streams of the report's objects from the root's "olestg" into
// the objects and their sites; a missing stream leaves its object as it
// was. False when a stream is damaged: shorter than 4 bytes, its length not
// the rest of the stream, unreadable, or a storage in its place (its object
// is left as it was); *damaged, when given, names the first such stream as
// "olestg/ole_N". For the report itself (child 0) the streams "ole_N" no
// object reads are kept in the report for its saves; one of them that does
// not read is damage too.
bool LoadOleObjectStreams(LXStorage* root, LXInstance* instance, int child, std::u16string* damaged = nullptr);

// A stream "ole_N" of the "olestg" a report was loaded from that no object
// of the report reads, kept in the report's pool: bytes follow the record.
struct KeptOleStream {
    KeptOleStream* next;
    char16_t name[32];  // a compound file's names have at most 31 characters
    uint32_t size;
    uint8_t* bytes;
};
