/* gallery IN OUT.png: a sheet of what some of the operations do to a picture. It made docs/images/operations.png. */
#include <mivo.h>
#include <stdio.h>

enum { Columns = 4, Rows = 2, TileWidth = 208, TileHeight = 156, Gap = 4 };

/* Changes the tile in place. Index 0 has no case and falls to the default, so the first tile shows
   the picture unaltered. */
static int Apply(int operation, BitmapRecord* tile) {
    switch (operation) {
        case 1: return MV_ChangeBitmapHue(tile, 120);
        case 2: return MV_RotateBitmapFine(tile, 2000, FALSE, RGB(255, 255, 255));
        case 3: return MV_EmbossBitmap(tile, CompassNorthEast, 60);
        case 4: return MV_MosaicBitmap(tile, 13);
        case 5: return MV_PosterizeBitmap(tile, 3);
        case 6: return MV_DitherBitmap(tile, DitherFloydSteinberg, 4);
        case 7: return MV_HalfToneBitmap(tile, ScreenClusteredDot);
        default: return StatusOk;
    }
}

/* Works on a copy, so each operation starts from the same picture. Tiles run from left to right
   and from the top down: index 5 gives x = 1 * 212 = 212 and row = (2 - 1 - 1) * 160 = 0, the
   second tile of the bottom row. */
static int AddTile(BitmapRecord* sheet, BitmapRecord* picture, int index) {
    const int x = index % Columns * (TileWidth + Gap);
    const int row = (Rows - 1 - index / Columns) * (TileHeight + Gap); /* storage rows count from the bottom */
    BitmapRecord tile;
    int status = MV_CopyBitmap(&tile, picture);
    if (status == StatusOk) status = Apply(index, &tile);
    /* The sheet is 24-bit BGR, so the tile is brought to that form whatever the operation has
       left. */
    if (status == StatusOk) status = MV_ColorResolution(&tile, 24, ColorResOrderBgr, NULL, NULL);
    /* The sheet is stored bottom line first; a tile in another order has to be turned over before
       its lines are copied across. */
    if (status == StatusOk && tile.ViewPerspective != ViewBottomUp) status = MV_FlipBitmap(&tile);
    if (status == StatusOk) status = MV_CombineBitmap(sheet, x, row, TileWidth, TileHeight, &tile, 0, 0, CombineCopy);
    MV_FreeBitmap(&tile);
    return status;
}

int main(int argc, char** argv) {
    static BitmapRecord picture, sheet; /* zeroed, so they can be freed whatever happens */
    int status, index;
    if (argc != 3) {
        fputs("usage: gallery IN OUT.png\n", stderr);
        return 2;
    }

    /* There are gaps between tiles but none at the edges, hence the one taken off: 4 * 212 - 4 =
       844 pixels wide and 2 * 160 - 4 = 316 high. */
    status = MV_CreateBitmap(&sheet, AllocTypeDefault, Columns * (TileWidth + Gap) - Gap,
                             Rows * (TileHeight + Gap) - Gap, 24, OrderBgr, NULL, ViewBottomUp);
    if (status == StatusOk) status = MV_FillBitmap(&sheet, RGB(255, 255, 255));
    if (status == StatusOk) status = MV_LoadBitmap(argv[1], &picture, 24, OrderBgr);
    /* Shrunk once, before the copies are made. Both sides are forced to the tile's size, so a
       picture of other proportions is distorted. */
    if (status == StatusOk) status = MV_ResampleBitmap(&picture, TileWidth, TileHeight);
    for (index = 0; status == StatusOk && index < Columns * Rows; ++index) status = AddTile(&sheet, &picture, index);
    if (status == StatusOk) status = MV_SaveBitmap(argv[2], &sheet, FmtPng, 24, 0);

    MV_FreeBitmap(&picture);
    MV_FreeBitmap(&sheet);
    if (status != StatusOk) fprintf(stderr, "gallery: status %d\n", status);
    return status != StatusOk;
}
