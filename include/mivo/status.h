/* What the library's functions return. Test for StatusOk rather than for a negative value: a callback can stop an
 * operation with any value, 0 included, and a few readers report damaged rows with 0. */
#ifndef MIVO_STATUS_H
#define MIVO_STATUS_H

enum StatusCode {
    StatusOk = 1,
    StatusFailed = 0, /* a failure without a code of its own; the functions that give it say so */

    ErrNoMemory = -1,         /* an allocation failed; row access to a record without storage */
    ErrNoBitmap = -2,         /* the bitmap is NULL or has no storage */
    ErrPngAlloc = -3,         /* the PNG reader or writer could not be set up */
    ErrSeek = -4,             /* a seek failed */
    ErrWrite = -5,            /* a write fell short; a DCX file's page table is full */
    ErrRead = -7,             /* the file is too short, or a record in it is bad */
    ErrNoFileName = -8,       /* the file name is NULL */
    ErrBadFormat = -9,        /* not a known format, or a variant that is not read */
    ErrOpen = -10,            /* the file could not be opened */
    ErrBadImageSize = -11,    /* a size, layout or plane that the operation cannot take */
    ErrTgaType = -12,         /* a TGA image type that is not read */
    ErrBadParameter = -13,    /* an argument is out of range or NULL */
    ErrCreate = -14,          /* the output file could not be created */
    ErrTiffCompression = -15, /* a TIFF compression that is not read */
    ErrNotSupported = -16,    /* no reader or writer for the format, or a feature that is not offered */
    ErrQuality = -21,         /* the quality factor is out of range */
    ErrBitsPerPixel = -27,    /* the operation does not take this depth */

    ErrFaxData = -73,     /* bad or truncated CCITT data */
    ErrFaxEarlyEol = -74, /* an end-of-line code inside a two-dimensional T.4 row */
    ErrFaxModeCode = -75, /* the data end inside a CCITT uncompressed-mode code */
    ErrBadCodeData = -77, /* an invalid CCITT mode code, or corrupt LZW data */

    ErrTwainNotAvailable = -79,   /* the data source manager or its entry point is missing */
    ErrTwainFailure = -80,        /* a TWAIN operation failed without a known condition code */
    ErrTwainLowMemory = -81,      /* TWAIN condition: low memory */
    ErrTwainNoSource = -82,       /* TWAIN condition: no data source; or the named one was not found */
    ErrTwainMaxConnections = -83, /* TWAIN condition: the source is in use */
    ErrTwainOperation = -84,      /* TWAIN condition: operation error */
    ErrTwainBadCap = -85,         /* TWAIN condition: unknown capability */
    ErrTwainBadProtocol = -86,    /* TWAIN condition: unknown triplet */
    ErrTwainBadValue = -87,       /* TWAIN condition: bad value; or an unknown item or pixel type */
    ErrTwainSequence = -88,       /* TWAIN condition: call out of sequence */
    ErrTwainBadDest = -89,        /* TWAIN condition: unknown destination */
    ErrTwainCancelled = -90,      /* the acquisition was cancelled or gave no image */

    ErrDibPlanes = -91,     /* a DIB with other than one plane */
    ErrDibCompressed = -92, /* a compressed DIB */
    ErrDibBits = -93        /* a DIB whose depth or kind of header is not read */
};

#endif
