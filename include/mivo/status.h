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

    ErrJpegNotRunning = -30,   /* rows were given to a JPEG compression that is not running */
    ErrJpegBusy = -31,         /* another JPEG-family operation is under way */
    ErrJpegStream = -34,       /* a JPEG-family file ends inside its headers */
    ErrJpegFactor = -36,       /* a quality factor outside 1..255 */
    ErrJpegMode = -38,         /* an unknown sampling mode, or a format outside the JPEG family */
    ErrJpegPixelLayout = -41,  /* pixels in a layout that the JPEG encoder does not take */
    ErrJpegEmpty = -44,        /* a JPEG picture without width or height */
    ErrJpegTileSize = -45,     /* tiles or strips that are not made of whole MCUs */
    ErrJpegBandSize = -46,     /* a band or strip that is too small to be coded */
    ErrJpegSampling = -48,     /* sampling factors that are not coded */
    ErrJpegQuantTable = -49,   /* a quantisation table is missing or invalid */
    ErrJpegDcTable = -50,      /* a DC Huffman table is missing or invalid */
    ErrJpegAcTable = -51,      /* an AC Huffman table is missing or invalid */
    ErrJpegSegment = -52,      /* a marker segment's length disagrees with its contents */
    ErrJpegDcTableCount = -54, /* more than two different DC tables */
    ErrJpegAcTableCount = -55, /* more than two different AC tables */
    ErrJpegRegion = -56,       /* a region that starts outside the picture or inside a byte */
    ErrJpegRowsMissing = -57,  /* a compress-buffer run was ended before its last row */
    ErrJpegData = -62,         /* the entropy-coded data end early or are corrupt */
    ErrJpegNoStamp = -65,      /* the file holds no stamp */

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
