/*
 * Answers the library's file calls from a byte vector. The callbacks are static and find their
 * object through `disk`, so only one FaultyDisk can live at a time. All five share one countdown,
 * one position and one count of open files, whatever the handle.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/format_cases.h"

namespace mivo::test {

// One file in memory behind MV_RedirectIO. The call numbered `failAt`, from 1, fails.
class FaultyDisk {
public:
    FaultyDisk(File contents, int failAt) : file(std::move(contents)), countdown_(failAt) {
        disk = this;
        MV_RedirectIO(Open, Read, Write, Seek, Close);
    }
    ~FaultyDisk() {
        MV_RedirectIO(nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(open_, 0) << "a file was left open";
    }

    bool Fired() const { return countdown_ <= 0; }

    File file;

    // Offsets for which the disk has no space: a write ends where it meets them.
    struct {
        // With from 100 and to 200, a write of 50 bytes at 80 stores 20, and the next, at 100,
        // stores none. The default of 0 and 0 restricts nothing.
        int from = 0;
        int to = 0;
    } noSpace;

private:
    // Only the call that reaches zero fails; later ones count below zero and succeed.
    static bool Fails() { return --disk->countdown_ == 0; }

    static int MV_CDECL Open(const char* /*name*/, int flags, int /*permission*/) {
        if (Fails()) return -1;
        if (flags & OpenTruncate) disk->file.clear();
        disk->position_ = 0;
        return ++disk->open_;
    }
    static int MV_CDECL Read(int /*handle*/, void* buffer, int count) {
        if (Fails()) return -1;
        // A position past the end gives a negative rest, which becomes 0, the end of the file.
        count = std::clamp(static_cast<int>(disk->file.size()) - disk->position_, 0, count);
        if (count > 0) std::memcpy(buffer, &disk->file[disk->position_], count);
        disk->position_ += count;
        return count;
    }
    static int MV_CDECL Write(int /*handle*/, const void* buffer, int count) {
        // The failure of a write is a short count, not -1, and half of the bytes do arrive.
        if (Fails()) count /= 2;
        if (disk->position_ < disk->noSpace.to) {
            count = std::min(count, disk->noSpace.from - disk->position_);
            if (count <= 0) return 0;
        }
        disk->file.resize(std::max<size_t>(disk->file.size(), disk->position_ + count));
        if (count > 0) std::memcpy(&disk->file[disk->position_], buffer, count);
        disk->position_ += count;
        return count;
    }
    static int MV_CDECL Seek(int /*handle*/, int offset, int origin) {
        const int base = origin == SeekStart ? 0 : origin == SeekCurrent ? disk->position_ : int(disk->file.size());
        // A failed seek leaves the position as it was.
        return Fails() ? -1 : disk->position_ = base + offset;
    }
    static int MV_CDECL Close(int /*handle*/) {
        // Counted before the failure, so a close that reports an error still counts as closed.
        --disk->open_;
        return Fails() ? -1 : 0;
    }

    static inline FaultyDisk* disk = nullptr;
    int countdown_;
    int position_ = 0;
    int open_ = 0;
};

}  // namespace mivo::test
