/* MIVO52N: raster imaging for 32-bit Windows.
 *
 * Unless its comment says otherwise, a function returns StatusOk, one of the negative codes of mivo/status.h, or the
 * value with which one of the caller's callbacks stopped it. A NULL bitmap gives ErrNoBitmap and any other NULL
 * argument ErrBadParameter. The library is to be called from one thread at a time.
 */
#ifndef MIVO_H
#define MIVO_H

#include "mivo/bitmap.h"
#include "mivo/codecs.h"
#include "mivo/color.h"
#include "mivo/convert.h"
#include "mivo/display.h"
#include "mivo/fax.h"
#include "mivo/files.h"
#include "mivo/formats.h"
#include "mivo/jpeg.h"
#include "mivo/library.h"
#include "mivo/palette.h"
#include "mivo/processing.h"
#include "mivo/status.h"
#include "mivo/tiff.h"
#include "mivo/twain.h"
#include "mivo/window.h"

#endif
