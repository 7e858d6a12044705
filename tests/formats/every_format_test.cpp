// What holds for every format in the table of support/format_table.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/faulty_disk.h"
#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {

// GoogleTest finds this by argument-dependent lookup, so it stays outside the unnamed namespace
// below. The printed name also becomes part of the test's name, which allows only letters, digits
// and underscores and must be unique.
void PrintTo(const FormatCase& format, std::ostream* out) {
    *out << format.name;
}

namespace {

// The parameter is one format of the table. The tests walk either over what it can be saved as or
// over its sample files, and a test whose list is empty passes without checking anything.
class EveryFormat : public testing::TestWithParam<FormatCase> {
protected:
    // An infinite minPsnr marks a lossless format, whose pixels must match exactly. A finite one
    // is the lowest ratio accepted for a lossy format.
    static void ExpectAlike(const Image& actual, const Image& expected) {
        if (std::isinf(GetParam().minPsnr)) {
            EXPECT_EQ(actual, expected);
        } else {
            EXPECT_GE(Psnr(actual, expected), GetParam().minPsnr);
        }
    }

    // Calls check(save, bits) for everything that the format can be saved as.
    template <class Check>
    static void ForEachSave(Check check) {
        for (const SaveCase& save : GetParam().saves) {
            for (const int bits : save.depths) {
                SCOPED_TRACE("format " + std::to_string(save.format) + " at " + std::to_string(bits) + " bits");
                // A failed ASSERT in check returns from check alone, so the remaining depths and
                // formats still run.
                check(save, bits);
            }
        }
    }

    // The image passed on is what an ordinary load of the sample shows. The tests that use it
    // therefore compare one way of loading with another, not with an independent picture.
    template <class Check>
    static void ForEachSample(Check check) {
        int number = 0;
        for (const File& file : SampleFiles(GetParam())) {
            SCOPED_TRACE("sample " + std::to_string(number++));
            check(file, Shown(file));
        }
    }

    // The file name is fixed, because the peer commands and the tests read the result back as
    // "picture". Without a source both the callback and its argument are null, and the rows come
    // from the bitmap.
    static int Save(BitmapRecord& bitmap, const SaveCase& save, RowSource* source = nullptr) {
        return MV_SaveFile("picture", &bitmap, save.format, 0, save.quality, SaveFlagKeepPalette,
                           source ? RowSource::Supply : nullptr, source);
    }

private:
    // As a member it is set up before the test body runs and lasts until the test is over, so all
    // loads in between find the description.
    Headerless headerless_{GetParam().loadInfo};
};

TEST_P(EveryFormat, SavesAndLoadsTheSamePicture) {
    ForEachSave([](const SaveCase& save, int bits) {
        unsigned seed = 0;  // its parity chooses the 1-bit palette
        for (const Layout layout : AllLayouts()) {
            // A 1-bit layout gets two rounds with consecutive seeds, one odd and one even, and so
            // meets both palettes. Layouts of another depth get no round.
            for (int round = 0; layout.bits == bits && round < (bits == 1 ? 2 : 1); ++round) {
                SCOPED_TRACE(layout);
                ++seed;
                // The width grows with the seed, 37 for the first picture and 38 for the next, so
                // that row lengths with different padding are covered.
                Bitmap picture = PictureFor(GetParam(), layout, 36 + static_cast<int>(seed), 23, seed);
                const File file = Saved(picture, save.format, 0, save.quality);
                FileInfoRecord info{};
                EXPECT_EQ(MV_FileInfoMemory(file.data(), &info, static_cast<unsigned>(file.size())), StatusOk);
                EXPECT_EQ(info.Format, save.reportedAs);
                EXPECT_EQ(std::pair(info.Width, info.Height), std::pair(picture.Width, picture.Height));
                ExpectAlike(Shown(file), ImageOf(picture));
            }
        }
    });
}

TEST_P(EveryFormat, PeersReadWhatWeWrite) {
    ForEachSave([](const SaveCase& save, int bits) {
        // A reader named by the save case takes precedence over the one of the format. "-" turns
        // the check off for one save case even if the format has a reader.
        const std::string reader = save.peerReader.empty() ? GetParam().peerReader : save.peerReader;
        if (reader.empty() || reader == "-") return;
        Bitmap picture = PictureFor(GetParam(), {bits});
        ASSERT_EQ(Save(picture, save), StatusOk);
        const std::string pnm = MustRun(reader);
        ExpectAlike(ParsePnm({pnm.begin(), pnm.end()}), ImageOf(picture));
    });
}

TEST_P(EveryFormat, WeReadWhatPeersWrite) {
    for (const PeerWriter& writer : GetParam().peerWriters) {
        SCOPED_TRACE(writer.command);
        Bitmap picture = PictureFor(GetParam(), {writer.bits});
        const Image image = ImageOf(picture);
        ExpectAlike(Shown(WrittenByPeer(writer, image)), image);
    }
}

TEST_P(EveryFormat, AllWaysOfLoadingAgree) {
    ForEachSample([](const File& file, const Image& image) {
        WriteFileBytes("picture", file);
        Bitmap deep;
        ASSERT_EQ(MV_LoadBitmap("picture", &deep, 32, OrderRgb), StatusOk);
        EXPECT_EQ(ImageOf(deep), image);
        if (const auto loadBitmap = GetParam().loadBitmap) {
            Bitmap whole;
            ASSERT_EQ(loadBitmap("picture", &whole), StatusOk);
            EXPECT_EQ(ImageOf(whole), image);
        }
        if (const auto loadRows = GetParam().loadRows) {
            // The bitmap passed in is twice as wide and high as the file's picture, so the loader
            // has to scale its rows to fit.
            Bitmap doubled = MakePicture(2 * image.width, 2 * image.height, {32});
            RowCollector rows;
            ASSERT_EQ(loadRows("picture", &doubled, RowCollector::Collect, 32, &rows), StatusOk);
            const Image shown = rows.Shown(doubled);
            Image halved = image;
            for (int i = 0; i < std::ssize(image.pixels); ++i) {
                // Picks one pixel out of each block of 2 by 2, the right one in the upper row.
                // With a width of 3, i = 4 is the pixel at (1, 1) and is looked up at (3, 2).
                halved.pixels[i] = shown.At(i % image.width * 2 + 1, i / image.width * 2);
            }
            EXPECT_EQ(halved, image);
        }
    });
}

TEST_P(EveryFormat, ACutFileIsAnErrorOrTheRightPicture) {
    ForEachSample([](const File& file, const Image& image) {
        // The steps start small and grow to about a twelfth of the file: 1, 2, 4, 7, 11 and so on.
        // Cuts are thus densest near the end, and at least one byte is always left.
        for (size_t cut = 1; cut < file.size(); cut += 1 + std::min(cut / 2, file.size() / 12)) {
            Bitmap bitmap;
            if (Load(std::span(file).first(file.size() - cut), bitmap) != StatusOk) continue;
            // A palette that trails the pixels may be missed, but the pixels may not.
            Bitmap whole;
            Load(file, whole);
            // The second comparison looks at the stored pixels alone, so it still holds when only
            // the palette was lost.
            ASSERT_TRUE(ImageOf(bitmap) == image || StorageOf(bitmap) == StorageOf(whole)) << cut << " bytes short";
        }
    });
}

TEST_P(EveryFormat, LoadingSurvivesEveryFailedAllocation) {
    ForEachSample([](const File& file, const Image& image) {
        // Each round lets a later allocation fail. Once n exceeds the number of allocations made,
        // nothing fires, the load has to succeed and the loop ends.
        for (int n = 1, fired = true; fired; ++n) {
            const LeakCheck leaks;
            Bitmap bitmap;
            // The lambda ends the life of failing before the picture is examined. Otherwise the
            // allocations made by ImageOf could be the ones to fail. Fired has to be asked while
            // the object still exists.
            const int status = [&] {
                const FailingAllocation failing(n);
                const int result = Load(file, bitmap);
                fired = failing.Fired();
                return result;
            }();
            // A load may get over a failed allocation, but then the picture must be right. An
            // error is accepted only if a failure was injected, and it must not leave the bitmap
            // marked as allocated.
            ASSERT_TRUE(status == StatusOk ? ImageOf(bitmap) == image : fired && !(bitmap.Flags & BmpFlagAllocated))
                << "allocation " << n << " gave " << status;
        }
    });
}

TEST_P(EveryFormat, SavingSurvivesEveryFailedAllocation) {
    ForEachSave([](const SaveCase& save, int bits) {
        Bitmap picture = PictureFor(GetParam(), {bits}, 19, 11);
        const Image image = ImageOf(picture);
        for (int n = 1, fired = true; fired; ++n) {
            const LeakCheck leaks;
            // INT_MAX is a call number that is never reached, so the disk itself does not fail and
            // only keeps the file in memory.
            FaultyDisk disk({}, INT_MAX);
            const int status = [&] {
                const FailingAllocation failing(n);
                const int result = Save(picture, save);
                fired = failing.Fired();
                return result;
            }();
            if (status == StatusOk) ExpectAlike(Shown(disk.file), image);
            ASSERT_TRUE(fired || status == StatusOk);
        }
    });
}

// The picture is large enough to need several reads and writes at the greater depths.
TEST_P(EveryFormat, SurvivesEveryFailedFileCall) {
    for (const SaveCase& save : GetParam().saves) {
        Bitmap picture = PictureFor(GetParam(), {save.depths.back()}, 211, 170);
        // The reference is itself saved and loaded, so that lossy formats can be compared exactly
        // too.
        const Image image = Shown(Saved(picture, save.format, 0, save.quality));
        File file;
        for (int n = 1, fired = true; fired; ++n) {
            FaultyDisk disk({}, n);
            const int status = Save(picture, save);
            fired = disk.Fired();
            // The last round runs without a failure and leaves a complete file in the variable,
            // which the loading loop below then reads.
            ASSERT_TRUE(status == StatusOk ? Shown(file = disk.file) == image : fired) << "saving, call " << n;
        }
        for (int n = 1, fired = true; fired; ++n) {
            const FaultyDisk disk(file, n);
            Bitmap bitmap;
            const int status = MV_LoadBitmap("picture", &bitmap, 0, OrderBgr);
            fired = disk.Fired();
            ASSERT_TRUE(status == StatusOk ? ImageOf(bitmap) == image : fired) << "loading, call " << n;
        }
    }
}

TEST_P(EveryFormat, ARowCallbackCanStopTheLoad) {
    ForEachSample([](const File& file, const Image& image) {
        for (const int stopAt : {0, image.height / 2, image.height - 1}) {
            Bitmap bitmap;
            RowCollector rows{stopAt};
            const int status = MV_LoadMemory(file.data(), &bitmap, 16, OrderBgr, LoadFlagAllocate | LoadFlagStore,
                                             RowCollector::Collect, &rows, static_cast<unsigned>(file.size()));
            EXPECT_EQ(status, RowCollector::kStop);
            // Calls are counted from 0, so stopping at row 5 makes six calls. One more would mean
            // that the loader went on after being told to stop.
            EXPECT_EQ(rows.calls, stopAt + 1);
            EXPECT_FALSE(bitmap.Flags & BmpFlagAllocated);
        }
    });
}

TEST_P(EveryFormat, ARowSourceSuppliesThePictureOrStopsTheSave) {
    ForEachSave([](const SaveCase& save, int bits) {
        Bitmap picture = PictureFor(GetParam(), {bits}, 19, 11);
        BitmapRecord description = picture;
        // Without these flags the record describes the picture but no longer claims to hold its
        // pixels, which the source supplies instead.
        description.Flags &= ~(BmpFlagAllocated | BmpFlagMemory);
        RowSource all{picture};
        ASSERT_EQ(Save(description, save, &all), StatusOk);
        ExpectAlike(Shown(ReadFileBytes("picture")), ImageOf(picture));
        // The complete save above has counted the calls, which gives the first, middle and last
        // call as places to stop.
        for (const int stopAt : {0, all.calls / 2, all.calls - 1}) {
            RowSource some{picture, stopAt};
            EXPECT_EQ(Save(description, save, &some), RowCollector::kStop);
        }
    });
}

TEST_P(EveryFormat, ARefusedSaveLeavesTheFileAlone) {
    const File before = {1, 2, 3};
    Bitmap picture = PictureFor(GetParam(), {24});
    for (const SaveCase& save : GetParam().saves) {
        for (const int bits : {1, 2, 4, 8, 16, 24, 32}) {
            const FaultyDisk disk(before, INT_MAX);
            const int status = MV_SaveBitmap("picture", &picture, save.format, bits, save.quality);
            // Success and a changed file must go together: a refusal has to come before the old
            // bytes are touched.
            EXPECT_EQ(status == StatusOk, disk.file != before) << "format " << save.format << " at " << bits;
        }
    }
}

TEST_P(EveryFormat, AStreamingLoadHoldsOnlyAFewRows) {
    for (const SaveCase& save : GetParam().saves) {
        if (!GetParam().streams || GetParam().fixedWidth != 0) return;
        const int bits = save.depths.back();
        const int height = 3000;
        Bitmap tall;
        // A row takes about 512 bytes at any depth, for example 170 pixels of 24 bits. The 3000
        // rows come to some 1.5 million bytes, so a loader that kept them all would exceed the
        // limit of 1 MiB below.
        MV_CreateBitmap(&tall, AllocTypeDefault, 4096 / (bits == BitsGrey ? 8 : bits), height, bits, OrderBgr, nullptr,
                        ViewBottomUp);
        ASSERT_EQ(Save(tall, save), StatusOk);
        Bitmap record;
        RowCollector rows;
        const PeakMemory peak;
        ASSERT_EQ(MV_LoadFile("picture", &record, 0, OrderBgr, 0, RowCollector::Collect, &rows), StatusOk);
        EXPECT_EQ(rows.rows, height);
        EXPECT_LT(peak.Bytes(), 1u << 20);
    }
}

std::vector<FormatCase> LoadableHere() {
    std::vector<FormatCase> formats = FormatCases();
#ifndef _WIN32
    // These formats need Windows' GDI, so elsewhere they are removed before the tests are created.
    std::erase_if(formats, [](const FormatCase& format) { return format.needsGdi; });
#endif
    return formats;
}

INSTANTIATE_TEST_SUITE_P(, EveryFormat, testing::ValuesIn(LoadableHere()), testing::PrintToStringParamName());

}  // namespace
}  // namespace mivo::test
