/* TIFF files and their comments. The page to read, and whether saving appends one, is set with MV_SetTIFFOption. */
#ifndef MIVO_TIFF_H
#define MIVO_TIFF_H

#include "base.h"

MV_BEGIN_DECLS

/* ---- Comments ---- */

enum CommentIndex {
    CmtArtist = 0,
    CmtCopyright = 1,
    CmtDateTime = 2,
    CmtDescription = 3,
    CmtHostComputer = 4,
    CmtMake = 5,
    CmtModel = 6,
    CmtDocumentName = 7,
    CmtPageName = 8,
    CmtSoftware = 9
};

/* Sets a text that every TIFF page written from now on carries, or with NULL none, and returns `length`. The bytes are
 * stored as they are, so count the NUL that other programs expect. Those programs also misread a text of four bytes or
 * fewer, which is stored outside its directory entry like any other. After ErrNoMemory the slot is empty. */
int MV_API MV_SetComment(unsigned int index, const void* data, unsigned int length);

/* Copies up to `size` bytes of a text that was set, and returns its whole length. The buffer may be NULL. */
int MV_API MV_GetComment(unsigned int index, void* buffer, unsigned int size);

/* The same for the text in a file's page. 0 if the page has none or the file is not TIFF. */
int MV_API MV_ReadFileComment(const char* fileName, unsigned int index, void* buffer, unsigned int size);

MV_END_DECLS

#endif
