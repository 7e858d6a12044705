// The three ways to load: any file, as the caller wants it; and one format's rows or whole picture.
#pragma once

#include "fileio/loader.h"

namespace mivo {

struct LoadRequest {
    int bits = 0;
    int order = OrderUnspecified;
    unsigned flags = LoadFlagAllocate | LoadFlagStore;
    RowCallback callback = nullptr;
    void* userData = nullptr;
};

// MV_LoadFile on an open stream.
void LoadFile(Stream& file, BitmapRecord& bitmap, const LoadRequest& request = {});

// The bodies of MV_Load...File and MV_Load...Bitmap. They return a status, and do not throw.
int LoadFormatRows(const Format& format, const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits,
                   void* userData);
int LoadFormatBitmap(const Format& format, const char* fileName, BitmapRecord* bitmap, int order = OrderUnspecified);

}  // namespace mivo
