/* convert IN OUT: describes an image file, and saves it in the format that the ending of OUT suggests. */
#include <mivo.h>
#include <stdio.h>
#include <string.h>

typedef struct Target {
    const char* ending;
    int format;
    int bits; /* 0 keeps the picture's depth */
    int quality;
} Target;

static const Target targets[] = {
    {".bmp", FmtBmp, 0, 0}, {".gif", FmtGif, 8, 0},     {".jpg", FmtJfif2x2, 24, 20}, {".pcx", FmtPcx, 0, 0},
    {".png", FmtPng, 0, 0}, {".tif", FmtTiffLzw, 0, 0}, {".tga", FmtTga, 0, 0},       {".ras", FmtSunRaster, 0, 0},
};

/* Only the part from the last dot counts, in capitals or not: "scan.old.TIF" finds the entry for
   .tif. Without a dot, strrchr gives NULL, the loop never starts and the result is NULL, as for an
   unknown ending. */
static const Target* TargetFor(const char* name) {
    const char* ending = strrchr(name, '.');
    size_t i;
    for (i = 0; ending && i < sizeof targets / sizeof *targets; ++i) {
        if (lstrcmpiA(ending, targets[i].ending) == 0) return &targets[i];
    }
    return NULL;
}

/* Statuses without a case of their own share the last text, which is why Complain prints the
   number as well. */
static const char* Reason(int status) {
    switch (status) {
        case ErrOpen: return "it cannot be opened";
        case ErrCreate: return "it cannot be created";
        case ErrWrite: return "writing failed; is the disk full?";
        case ErrBadFormat: return "it is not in a format that can be read";
        case ErrBadImageSize: return "the picture is empty or too large";
        case ErrNoMemory: return "there is not enough memory";
        default: return "it is damaged, or of a kind that is not supported";
    }
}

/* Returns 1 so that main can report a failure and leave with its exit code in one statement. */
static int Complain(const char* name, int status) {
    fprintf(stderr, "%s: %s (status %d)\n", name, Reason(status), status);
    return 1;
}

int main(int argc, char** argv) {
    /* The count is tested first, so argv[2] is read only when it exists. A wrong count and an
       unknown ending both end in the usage text. */
    const Target* target = argc == 3 ? TargetFor(argv[2]) : NULL;
    FileInfoRecord info;
    BitmapRecord bitmap;
    int status;

    if (!target) {
        fputs("usage: convert IN OUT, where OUT ends in .bmp, .gif, .jpg, .pcx, .png, .ras, .tga or .tif\n", stderr);
        return 2;
    }

    /* The description is printed before the picture is loaded, so it appears even if loading then
       fails. */
    status = MV_FileInfo(argv[1], &info);
    if (status != StatusOk) return Complain(argv[1], status);
    printf("%s: %d x %d, %d bits, compression: %s\n", argv[1], info.Width, info.Height, info.BitsPerPixel,
           info.Compression);

    status = MV_LoadBitmap(argv[1], &bitmap, 0, OrderBgr);
    if (status != StatusOk) return Complain(argv[1], status);

    status = MV_SaveBitmap(argv[2], &bitmap, target->format, target->bits, target->quality);
    /* A format may refuse the depth asked for, such as the picture's own where the table has 0.
       Only that error leads to a second try, at 24 bits; other failures are reported as they are. */
    if (status == ErrBitsPerPixel) status = MV_SaveBitmap(argv[2], &bitmap, target->format, 24, target->quality);
    MV_FreeBitmap(&bitmap);
    return status == StatusOk ? 0 : Complain(argv[2], status);
}
