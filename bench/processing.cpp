// Image processing against OpenCV on one thread, on the photographs.
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "bench.h"

namespace mivo::bench {
namespace {

using Ours = std::function<int(BitmapRecord*)>;
using Peer = std::function<void(const cv::Mat& photo, cv::Mat& result)>;
using Check = std::function<void(const cv::Mat& photo, const cv::Mat& ours, const cv::Mat& theirs)>;

cv::Mat MatOf(BitmapRecord& bitmap) {
    return {bitmap.Height, bitmap.Width, CV_8UC3, bitmap.Data, static_cast<size_t>(bitmap.BytesPerLine)};
}

void RunAgainstOpenCv(Race& race, const Raster& raster, const Ours& ours, const Peer& peer, const Check& check) {
    cv::setNumThreads(1);
    const cv::Mat photo(raster.height, raster.width, CV_8UC3, const_cast<uint8_t*>(raster.bytes.data()));
    test::Bitmap bitmap;
    cv::Mat result;
    race.Run({
        .prepare =
            [&] {
                bitmap = PhotoBitmap(raster, OrderRgb, ViewTopDown);
                result.release();
            },
        .ours = [&] { Require(ours(&bitmap) == StatusOk); },
        .peer = [&] { peer(photo, result); },
    });
    MV_AccessBitmap(&bitmap);
    check(photo, MatOf(bitmap), result);
}

// The two results must agree to within `tolerance` levels on average.
Check Within(double tolerance) {
    return [tolerance](const cv::Mat&, const cv::Mat& ours, const cv::Mat& theirs) {
        Require(ours.size() == theirs.size());
        Require(cv::norm(ours, theirs, cv::NORM_L1) <= tolerance * theirs.total() * theirs.channels());
    };
}

cv::Vec3b PixelOr0(const cv::Mat& photo, int x, int y) {
    return x >= 0 && x < photo.cols && y >= 0 && y < photo.rows ? photo.at<cv::Vec3b>(y, x) : cv::Vec3b();
}

// Walks a turn by `degrees` clockwise of a picture with its top line first, keeping its size, as the operation does:
// visit(i, j, x, y) for output pixel i of line j, which is source pixel (x, y). Each coordinate is a whole part and a
// Q14 fraction of either sign, which one step brings back within a pixel after each addition of a sine or cosine.
template <class Visit>
void WalkTurn(int width, int height, int degrees, Visit visit) {
    constexpr int kOne = 16384;
    struct Coordinate {
        int whole;
        int fraction;
        void Add(int step) {
            fraction += step;
            if (fraction >= kOne) fraction -= kOne, ++whole;
            if (fraction <= -kOne) fraction += kOne, --whole;
        }
    };
    // The rounded Q14 values of the table that the operation folds the angle into.
    const double radians = (36000 - degrees * 100) * std::numbers::pi / 18000;
    const int c = static_cast<int>(std::lround(kOne * std::cos(radians)));
    const int s = static_cast<int>(std::lround(kOne * std::sin(radians)));
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const int startX = s * halfHeight - c * halfWidth;
    const int startY = -(s * halfWidth + c * halfHeight);
    Coordinate rowX{startX / kOne + halfWidth, startX % kOne};
    Coordinate rowY{startY / kOne + halfHeight, startY % kOne};
    for (int j = 0; j < height; ++j) {
        Coordinate x = rowX;
        Coordinate y = rowY;
        for (int i = 0; i < width; ++i) {
            visit(i, j, x.whole, y.whole);
            x.Add(c);
            y.Add(s);
        }
        rowX.Add(-s);
        rowY.Add(c);
    }
}

// Ours takes the source pixel at the whole parts of its Q14 coordinates, which lie less than a pixel from the exact
// ones, and black outside; warpAffine rounds the exact coordinates, so that its pixel is one of the nine around ours.
Check TurnedBy(int degrees) {
    return [degrees](const cv::Mat& photo, const cv::Mat& ours, const cv::Mat& theirs) {
        Require(ours.size() == photo.size() && theirs.size() == photo.size());
        WalkTurn(photo.cols, photo.rows, degrees, [&](int i, int j, int x, int y) {
            Require(ours.at<cv::Vec3b>(j, i) == PixelOr0(photo, x, y));
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) near |= theirs.at<cv::Vec3b>(j, i) == PixelOr0(photo, x + dx, y + dy);
            }
            Require(near);
        });
    };
}

// How many source pixels each output pixel of a shrink averages: q or q + 1, the extra one whenever a sum that gains
// the remainder reaches the new size.
std::vector<int> ShrinkCounts(int from, int to) {
    std::vector<int> counts;
    for (int sum = 0; std::ssize(counts) < to;) {
        sum += from % to;
        counts.push_back(from / to + (sum >= to));
        if (sum >= to) sum -= to;
    }
    return counts;
}

// Truncated, where cv::Vec's division rounds.
cv::Vec3b MeanOf(const cv::Vec3i& sum, int count) {
    return {uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count)};
}

// Our shrink: the truncated mean of each run of pixels along the lines, then the truncated mean of each run of those
// lines.
cv::Mat ShrunkByRuns(const cv::Mat& photo, cv::Size size) {
    cv::Mat across(photo.rows, size.width, CV_8UC3);
    for (int y = 0; y < photo.rows; ++y) {
        int x = 0;
        for (int i = 0; const int count : ShrinkCounts(photo.cols, size.width)) {
            cv::Vec3i sum;
            for (const int end = x + count; x < end; ++x) sum += photo.at<cv::Vec3b>(y, x);
            across.at<cv::Vec3b>(y, i++) = MeanOf(sum, count);
        }
    }
    cv::Mat result(size, CV_8UC3);
    int y = 0;
    for (int j = 0; const int count : ShrinkCounts(photo.rows, size.height)) {
        for (int i = 0; i < size.width; ++i) {
            cv::Vec3i sum;
            for (int k = 0; k < count; ++k) sum += across.at<cv::Vec3b>(y + k, i);
            result.at<cv::Vec3b>(j, i) = MeanOf(sum, count);
        }
        y += count, ++j;
    }
    return result;
}

// Each pixel of an area filter's output is a mean over the source pixels that its area touches, so it lies between
// their least and greatest values.
void RequireWithinAreas(const cv::Mat& photo, const cv::Mat& shrunk) {
    for (int j = 0; j < shrunk.rows; ++j) {
        const cv::Range rows(j * photo.rows / shrunk.rows, ((j + 1) * photo.rows + shrunk.rows - 1) / shrunk.rows);
        for (int i = 0; i < shrunk.cols; ++i) {
            const cv::Range columns(i * photo.cols / shrunk.cols,
                                    ((i + 1) * photo.cols + shrunk.cols - 1) / shrunk.cols);
            std::vector<cv::Mat> channels;
            cv::split(photo(rows, columns), channels);
            for (int k = 0; k < 3; ++k) {
                double least = 0, most = 0;
                cv::minMaxLoc(channels[k], &least, &most);
                const int value = shrunk.at<cv::Vec3b>(j, i)[k];
                Require(least <= value && value <= most);
            }
        }
    }
}

// Ours must be our runs' means exactly. Where the runs are all of one length both sides average the same blocks;
// OpenCV rounds each block's mean to a nearest level (a tie either way), where ours truncates the mean along the line
// and then the mean of those, and so comes out up to one level lower at 50 % and two at 25 %.
Check ShrunkTo(cv::Size size) {
    return [size](const cv::Mat& photo, const cv::Mat& ours, const cv::Mat& theirs) {
        Require(ours.size() == size && theirs.size() == size);
        Require(cv::norm(ours, ShrunkByRuns(photo, size), cv::NORM_INF) == 0);
        if (photo.cols % size.width != 0 || photo.rows % size.height != 0) return RequireWithinAreas(photo, theirs);
        const int width = photo.cols / size.width;
        const int height = photo.rows / size.height;
        for (int j = 0; j < size.height; ++j) {
            for (int i = 0; i < size.width; ++i) {
                const cv::Scalar sum = cv::sum(photo(cv::Rect(i * width, j * height, width, height)));
                for (int k = 0; k < 3; ++k) {
                    Require(std::abs(theirs.at<cv::Vec3b>(j, i)[k] * width * height - sum[k]) * 2 <= width * height);
                }
            }
        }
    };
}

void Turn(Race& race, const Raster& raster) {
    const auto warp = [](const cv::Mat& photo, cv::Mat& result) {
        const cv::Mat turn = cv::getRotationMatrix2D(cv::Point(photo.size() / 2), -30, 1);
        cv::warpAffine(photo, result, turn, photo.size(), cv::INTER_NEAREST);
    };
    RunAgainstOpenCv(
        race, raster, [](BitmapRecord* bitmap) { return MV_RotateBitmap(bitmap, 30, FALSE); }, warp, TurnedBy(30));
}

void Resample(Race& race, const Raster& raster, int percent) {
    const cv::Size size(raster.width * percent / 100, raster.height * percent / 100);
    RunAgainstOpenCv(
        race, raster, [&](BitmapRecord* bitmap) { return MV_ResampleBitmap(bitmap, size.width, size.height); },
        [&](const cv::Mat& photo, cv::Mat& result) { cv::resize(photo, result, size, 0, 0, cv::INTER_AREA); },
        ShrunkTo(size));
}

const Workload kQuarterTurn("quarter turn", "cv::rotate", 2.0, [](Race& race) {
    RunAgainstOpenCv(
        race, Photo(), [](BitmapRecord* bitmap) { return MV_RotateBitmap(bitmap, 90, TRUE); },
        [](const cv::Mat& photo, cv::Mat& result) { cv::rotate(photo, result, cv::ROTATE_90_CLOCKWISE); }, Within(0));
});

const Workload kFreeTurn("turn by 30 degrees", "cv::warpAffine, nearest", 2.0, [](Race& race) { Turn(race, Photo()); });
const Workload kFreeTurnBusy("turn by 30 degrees, busy", "cv::warpAffine, nearest", 2.0,
                             [](Race& race) { Turn(race, BusyPhoto()); });

const Workload kResample("resample to 30 %", "cv::resize, area", 2.0, [](Race& race) { Resample(race, Photo(), 30); });
const Workload kResampleBusy("resample to 30 %, busy", "cv::resize, area", 2.0,
                             [](Race& race) { Resample(race, BusyPhoto(), 30); });
const Workload kHalve("resample to 50 %", "cv::resize, area", 2.0, [](Race& race) { Resample(race, Photo(), 50); });
const Workload kHalveBusy("resample to 50 %, busy", "cv::resize, area", 2.0,
                          [](Race& race) { Resample(race, BusyPhoto(), 50); });
const Workload kQuarter("resample to 25 %", "cv::resize, area", 2.0, [](Race& race) { Resample(race, Photo(), 25); });
const Workload kQuarterBusy("resample to 25 %, busy", "cv::resize, area", 2.0,
                            [](Race& race) { Resample(race, BusyPhoto(), 25); });

const Workload kSharpen("sharpen", "cv::filter2D", 2.0, [](Race& race) {
    const auto filter = [](const cv::Mat& photo, cv::Mat& result) {
        const cv::Matx33f kernel(-1, -1, -1, -1, 44, -1, -1, -1, -1);  // that of strength 500
        cv::filter2D(photo, result, -1, kernel / 36.0f, {-1, -1}, 0, cv::BORDER_REPLICATE);
    };
    RunAgainstOpenCv(
        race, Photo(), [](BitmapRecord* bitmap) { return MV_SharpenBitmap(bitmap, 500); }, filter, Within(1));
});

const Workload kAverage("9 x 9 average", "cv::blur", 2.0, [](Race& race) {
    RunAgainstOpenCv(
        race, Photo(), [](BitmapRecord* bitmap) { return MV_AverageFilterBitmap(bitmap, 9); },
        [](const cv::Mat& photo, cv::Mat& result) { cv::blur(photo, result, {9, 9}, {-1, -1}, cv::BORDER_REPLICATE); },
        Within(1));
});

const Workload kMedian("3 x 3 median", "cv::medianBlur", 3.0, [](Race& race) {
    RunAgainstOpenCv(
        race, Photo(), [](BitmapRecord* bitmap) { return MV_MedianFilterBitmap(bitmap, 3); },
        [](const cv::Mat& photo, cv::Mat& result) { cv::medianBlur(photo, result, 3); }, Within(0));
});

const Workload kGamma("gamma", "cv::LUT", 1.5, [](Race& race) {
    const auto correct = [](const cv::Mat& photo, cv::Mat& result) {
        cv::Mat1b table(1, 256);
        for (int i = 0; i < table.cols; ++i) table(i) = cv::saturate_cast<uint8_t>(255 * std::pow(i / 255.0, 1 / 2.2));
        cv::LUT(photo, table, result);
    };
    RunAgainstOpenCv(
        race, Photo(), [](BitmapRecord* bitmap) { return MV_GammaCorrectBitmap(bitmap, 220); }, correct, Within(0));
});

}  // namespace
}  // namespace mivo::bench
