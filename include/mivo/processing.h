/* Image processing: geometry, filters, tone, colour planes and the combination of bitmaps.
 *
 * Every function takes bitmaps of any depth, gives ErrNoBitmap for one without storage and, unless it says otherwise,
 * reports progress. When the status callback stops it, a function that gives the bitmap new storage leaves the bitmap
 * as it was; the others leave the rows that were done changed.
 *
 * Resampling and the filters work on each colour channel alone, and repeat the edge pixels where a window leaves the
 * picture. They keep a bitmap's palette, to which they dither the result (Floyd-Steinberg) unless it is the 256-level
 * grey ramp.
 */
#ifndef MIVO_PROCESSING_H
#define MIVO_PROCESSING_H

#include "bitmap.h"

MV_BEGIN_DECLS

/* ---- Size. A width or height of 0 gives ErrBadImageSize, a negative one ErrBadParameter. ---- */

/* Fills an allocated bitmap of the same depth (else ErrBadParameter) with the nearest pixels of the source. The pixels
 * are copied as they are stored: the target's palette and colour order are the caller's concern. */
int MV_API MV_ResizeBitmap(BitmapRecord* source, BitmapRecord* target);

/* Gives the bitmap new storage of another size, by nearest pixels. A missing bitmap is ErrBadParameter here. */
int MV_API MV_SizeBitmap(BitmapRecord* bitmap, int width, int height);

/* The same, averaging in a direction that shrinks and interpolating in one that grows. */
int MV_API MV_ResampleBitmap(BitmapRecord* bitmap, int width, int height);

/* ---- Turning and shearing. A positive angle turns clockwise as the picture is seen. ---- */

/* Turns by hundredths of a degree into new storage; a half turn is done in place. With `resize` the bitmap grows to
 * hold the whole picture, without it the corners are cut. What is left uncovered takes the fill colour. */
int MV_API MV_RotateBitmapFine(BitmapRecord* bitmap, int angle, int resize, COLORREF fill);

/* The same in whole degrees, filling with black. */
int MV_API MV_RotateBitmap(BitmapRecord* bitmap, int degrees, int resize);

/* Shears by -4500 to 4500 hundredths of a degree. A positive angle moves the top to the right or, when `horizontal` is
 * 0, the left side up. The result is a new bitmap as MV_CreateBitmap makes it, with the default resolution.
 * ErrBadImageSize, before any progress, when a sheared row or column would take more than 32768 bytes. */
int MV_API MV_ShearBitmap(BitmapRecord* bitmap, int angle, int horizontal, COLORREF fill);

/* Exchanges top and bottom. A bitmap of one row reports 0 and 100. */
int MV_API MV_FlipBitmap(BitmapRecord* bitmap);

/* Exchanges left and right. */
int MV_API MV_ReverseBitmap(BitmapRecord* bitmap);

/* ---- Filters. A size below 1 gives ErrBadParameter. ---- */

/* A convolution kernel. A channel becomes bias + (weighted sum / divisor), rounded toward zero and held to 0..255.
 * The window reaches (dim - 1) / 2 pixels left and up, and dim / 2 right and down. With dim 3 the kernel's rows follow
 * the storage rows, so that its first row is the lower one in a bottom-up bitmap; with any other they follow the
 * picture. For a larger kernel, allocate a longer record. */
typedef struct SpatialFilterRecord {
    int divisor; /* not 0 */
    int bias;
    int dim;
    int coefficients[9]; /* dim x dim, row by row */
} SpatialFilterRecord;

/* The 3 x 3 kernels that the library has ready. */
enum PredefinedFilter {
    FilterEmboss = 0,   /* plus a CompassDirection */
    FilterGradient = 8, /* plus a CompassDirection */
    FilterLaplacian4 = 16,
    FilterLaplacian8 = 17,
    FilterLaplacianWeighted = 18,
    FilterLaplacianDiagonal = 19,
    FilterSecondDifferenceVertical = 20,
    FilterSecondDifferenceHorizontal = 21,
    FilterSobelHorizontal = 22,
    FilterSobelVertical = 23,
    FilterPrewittHorizontal = 24,
    FilterPrewittVertical = 25,
    FilterShiftDiagonal = 26,
    FilterShiftVertical = 27,
    FilterShiftHorizontal = 28,
    FilterLineHorizontal = 29,
    FilterLineVertical = 30,
    FilterLineDiagonal = 31,
    FilterLineOtherDiagonal = 32
};

/* North is the first row of a kernel. */
enum CompassDirection {
    CompassNorth = 0,
    CompassNorthEast = 1,
    CompassEast = 2,
    CompassSouthEast = 3,
    CompassSouth = 4,
    CompassSouthWest = 5,
    CompassWest = 6,
    CompassNorthWest = 7
};

#define MV_PREDEFINED_FILTER(index) ((const SpatialFilterRecord*)(size_t)(index))

/* Convolves with the caller's kernel, or with MV_PREDEFINED_FILTER(a PredefinedFilter): any value below 65536, NULL
 * included, is taken for one of those. */
int MV_API MV_SpatialFilterBitmap(BitmapRecord* bitmap, const SpatialFilterRecord* filter);

/* From -1000, a 3 x 3 blur, to 1000. A strength of 0 does nothing and reports nothing. */
int MV_API MV_SharpenBitmap(BitmapRecord* bitmap, int strength);

/* A relief around mid-grey, along a CompassDirection, with a depth of up to 1000. */
int MV_API MV_EmbossBitmap(BitmapRecord* bitmap, unsigned int direction, unsigned int depth);

/* Gives each square tile, counted from the top left, its mean colour. */
int MV_API MV_MosaicBitmap(BitmapRecord* bitmap, int size);

/* The mean, or the median, of a square window. An even one reaches further towards the higher columns and storage
 * rows, and its median is the lower of the middle two. */
int MV_API MV_AverageFilterBitmap(BitmapRecord* bitmap, int size);
int MV_API MV_MedianFilterBitmap(BitmapRecord* bitmap, int size);

enum ColourChannel {
    ChannelAll = 0, /* in a histogram: the grey value, (2R + 5G + B + 4) / 8 */
    ChannelRed = 1,
    ChannelGreen = 2,
    ChannelBlue = 3
};

/* Adds uniform noise of up to `range` thousandths of full scale, either way, to a ColourChannel. The generator starts
 * from the same state whenever the library is loaded, and runs on from call to call. */
int MV_API MV_AddBitmapNoise(BitmapRecord* bitmap, unsigned int range, unsigned int channel);

/* ---- Tone and hue ----
 *
 * Up to 8 bits these change the palette and leave the pixels; ErrNoBitmap when there is no palette. The fourth byte of
 * a 32-bit pixel is kept. A `change` is in thousandths, from -1000 to 1000. */

/* Maps a ColourChannel through a table of 256 levels. */
int MV_API MV_RemapBitmapIntensity(BitmapRecord* bitmap, const unsigned char* table, unsigned int channel);

/* Moves all levels up, or down. */
int MV_API MV_ChangeBitmapIntensity(BitmapRecord* bitmap, int change);

/* Moves the levels away from 128, or towards it. */
int MV_API MV_ChangeBitmapContrast(BitmapRecord* bitmap, int change);

/* Rounds each channel to the nearest of two or more evenly spaced levels. */
int MV_API MV_PosterizeBitmap(BitmapRecord* bitmap, unsigned int levels);

/* Makes the negative. */
int MV_API MV_InvertBitmap(BitmapRecord* bitmap);

/* Levels from `low` to `high`, each at most 255, become 255 and the others 0. */
int MV_API MV_IntensityDetectBitmap(BitmapRecord* bitmap, unsigned int low, unsigned int high);

/* Gamma is in hundredths and not 0. Above 100 it brightens. */
int MV_API MV_GammaCorrectBitmap(BitmapRecord* bitmap, unsigned int gamma);

/* Counts the pixels at each of the 256 levels of a ColourChannel. */
int MV_API MV_GetBitmapHistogram(BitmapRecord* bitmap, unsigned int* histogram, unsigned int channel);

/* These three report 0 to 50 while they count the grey values, and 51 to 100 while they change the bitmap. The first
 * spreads the levels evenly; the second stretches the range in use to the full one, and ends at 50 when that is a
 * single level; the third changes the contrast about the middle of the range in use. */
int MV_API MV_HistoEqualizeBitmap(BitmapRecord* bitmap);
int MV_API MV_StretchBitmapIntensity(BitmapRecord* bitmap);
int MV_API MV_HistoContrastBitmap(BitmapRecord* bitmap, int change);

/* Turns every hue, in 256ths of the circle. An angle that comes to no step changes no colour. */
int MV_API MV_ChangeBitmapHue(BitmapRecord* bitmap, int degrees);

/* Raising the saturation tints grey red. A change that comes to no step, from -5 to 1, changes no colour. */
int MV_API MV_ChangeBitmapSaturation(BitmapRecord* bitmap, int change);

/* ---- Colour planes ---- */

/* The planes, in the order of the name. Their values are those of MV_ConvertColorSpace. */
enum SeparationMode { SeparateBgr = 0, SeparateCmyk = 1, SeparateHsv = 2, SeparateHls = 3, SeparateCmy = 4 };

/* Makes an 8-bit grey bitmap in each of three or four records; what they held is overwritten, not freed. After a
 * failure or a stop none is left allocated. */
int MV_API MV_ColorSeparateBitmap(BitmapRecord* bitmap, BitmapRecord* const* planes, unsigned int mode);

/* Makes a 24-bit bitmap in `result`, as large as all the planes have in common from the top left, out of their grey
 * values. After a stop it is still the caller's to free. A NULL result is ErrBadParameter. */
int MV_API MV_ColorMergeBitmap(BitmapRecord* result, BitmapRecord* const* planes, unsigned int mode);

/* ---- Two bitmaps ---- */

/* One of each group, joined with |; the first of each is 0. Black and white stand for all bits clear and all set. */
enum CombineFlag {
    CombineSourceAsIs = 0x0,
    CombineSourceInverted = 0x1,
    CombineSourceBlack = 0x2,
    CombineSourceWhite = 0x3,

    CombineTargetAsIs = 0x00,
    CombineTargetInverted = 0x10,
    CombineTargetBlack = 0x20,
    CombineTargetWhite = 0x30,

    CombineAnd = 0x000,
    CombineOr = 0x100,
    CombineXor = 0x200,
    CombineAdd = 0x300,
    CombineTargetMinusSource = 0x400,
    CombineSourceMinusTarget = 0x500,
    CombineMultiply = 0x600,
    CombineTargetOverSource = 0x700,
    CombineSourceOverTarget = 0x800,
    CombineAverage = 0x900,
    CombineMinimum = 0xA00,
    CombineMaximum = 0xB00,

    CombineResultAsIs = 0x0000,
    CombineResultInverted = 0x1000,
    CombineResultBlack = 0x2000,
    CombineResultWhite = 0x3000,

    CombineCopy = CombineTargetWhite | CombineAnd
};

/* Combines a rectangle of the source into the target, which has the same depth and may be the same bitmap. Coordinates
 * are columns and storage rows, and the rectangle is clipped to both bitmaps. Arithmetic is on the stored channels or
 * palette indices, and saturates. At 1 bit, or with a black or white operand, it gives way to the nearest logical
 * operation (the average with black changes nothing), except that a divisor is always read from its bitmap. The source
 * may be NULL when the result does not depend on it. Any missing bitmap is ErrBadParameter here. */
int MV_API MV_CombineBitmap(BitmapRecord* target, int x, int y, int width, int height, BitmapRecord* source,
                            int sourceX, int sourceY, unsigned int flags);

enum UnderlayMode { UnderlayTile = 0, UnderlayStretch = 1 };

/* Adds the underlay's grey values, as MV_GrayScaleBitmap takes them, less 128, to every channel. Up to 8 bits the
 * result is dithered, a grey bitmap's too. An underlay that MV_GrayScaleBitmap refuses (a palette without colours)
 * gives its error, and the bitmap is left as it was. Reports no progress. */
int MV_API MV_UnderlayBitmap(BitmapRecord* bitmap, BitmapRecord* underlay, unsigned int mode);

MV_END_DECLS

#endif
