/*
 * Ends the use of a transfer medium: a releasing object, if one is set, takes care of the
 * contents, otherwise the medium's kind decides how they are freed. The record itself stays with
 * the caller and is left empty, so a second release does nothing.
 */
#include "platform/com/data_object.h"

#include "platform/com/metafile_handle.h"

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr) return;
    if (medium->pUnkForRelease != nullptr) {
        // The giver keeps what the medium holds and frees it with this object.
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
        case tymedHGlobal:
            if (medium->hGlobal != nullptr) GlobalFree(medium->hGlobal);
            break;
        case tymedMfPict:
            // The picture record and the metafile it names.
            if (medium->hGlobal != nullptr) {
                auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium->hGlobal));
                // The metafile handle lies inside the block, so it is used before the block is
                // freed; a block too small for the record is not read.
                if (picture != nullptr && GlobalSize(medium->hGlobal) >= sizeof(METAFILEPICT))
                    DeleteMetaFile(picture->hMF);
                GlobalUnlock(medium->hGlobal);
                GlobalFree(medium->hGlobal);
            }
            break;
        case tymedIStorage:
            if (medium->pstg != nullptr) medium->pstg->Release();
            break;
        case tymedIStream:
            if (medium->pstm != nullptr) medium->pstm->Release();
            break;
        default:
            break;
        }
    }
    medium->tymed = tymedNull;
    medium->handle = nullptr;
    medium->pUnkForRelease = nullptr;
}
