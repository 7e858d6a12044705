// Image processing against OpenCV on one thread, on the photograph.
#include <opencv2/imgproc.hpp>

#include "bench.h"

namespace mivo::bench {
namespace {

using Ours = std::function<int(BitmapRecord*)>;
using Peer = std::function<void(const cv::Mat& photo, cv::Mat& result)>;

cv::Mat MatOf(BitmapRecord& bitmap) {
    return {bitmap.Height, bitmap.Width, CV_8UC3, bitmap.Data, static_cast<size_t>(bitmap.BytesPerLine)};
}

// The two results must agree to within `tolerance` levels on average, where both have pixels.
void RunAgainstOpenCv(Race& race, const Ours& ours, const Peer& peer, double tolerance) {
    cv::setNumThreads(1);
    const cv::Mat photo(Photo().height, Photo().width, CV_8UC3, const_cast<uint8_t*>(Photo().bytes.data()));
    test::Bitmap bitmap;
    cv::Mat result;
    race.Run({
        .prepare =
            [&] {
                bitmap = PhotoBitmap(OrderRgb, ViewTopDown);
                result.release();
            },
        .ours = [&] { Require(ours(&bitmap) == StatusOk); },
        .peer = [&] { peer(photo, result); },
    });
    MV_AccessBitmap(&bitmap);
    Require(cv::norm(MatOf(bitmap), result, cv::NORM_L1) <= tolerance * result.total() * result.channels());
}

const Workload kQuarterTurn("quarter turn", "cv::rotate", 2.0, [](Race& race) {
    RunAgainstOpenCv(
        race, [](BitmapRecord* bitmap) { return MV_RotateBitmap(bitmap, 90, TRUE); },
        [](const cv::Mat& photo, cv::Mat& result) { cv::rotate(photo, result, cv::ROTATE_90_CLOCKWISE); }, 0);
});

const Workload kFreeTurn("turn by 30 degrees", "cv::warpAffine, nearest", 2.0, [](Race& race) {
    const auto warp = [](const cv::Mat& photo, cv::Mat& result) {
        const cv::Mat turn = cv::getRotationMatrix2D(cv::Point(photo.size() / 2), -30, 1);
        cv::warpAffine(photo, result, turn, photo.size(), cv::INTER_NEAREST);
    };
    RunAgainstOpenCv(race, [](BitmapRecord* bitmap) { return MV_RotateBitmap(bitmap, 30, FALSE); }, warp, 4);
});

const Workload kResample("resample to 30 %", "cv::resize, area", 2.0, [](Race& race) {
    const cv::Size size(Photo().width * 3 / 10, Photo().height * 3 / 10);
    RunAgainstOpenCv(
        race, [&](BitmapRecord* bitmap) { return MV_ResampleBitmap(bitmap, size.width, size.height); },
        [&](const cv::Mat& photo, cv::Mat& result) { cv::resize(photo, result, size, 0, 0, cv::INTER_AREA); }, 3);
});

const Workload kSharpen("sharpen", "cv::filter2D", 2.0, [](Race& race) {
    const auto filter = [](const cv::Mat& photo, cv::Mat& result) {
        const cv::Matx33f kernel(-1, -1, -1, -1, 44, -1, -1, -1, -1);  // that of strength 500
        cv::filter2D(photo, result, -1, kernel / 36.0f, {-1, -1}, 0, cv::BORDER_REPLICATE);
    };
    RunAgainstOpenCv(race, [](BitmapRecord* bitmap) { return MV_SharpenBitmap(bitmap, 500); }, filter, 1);
});

const Workload kAverage("9 x 9 average", "cv::blur", 2.0, [](Race& race) {
    RunAgainstOpenCv(
        race, [](BitmapRecord* bitmap) { return MV_AverageFilterBitmap(bitmap, 9); },
        [](const cv::Mat& photo, cv::Mat& result) { cv::blur(photo, result, {9, 9}, {-1, -1}, cv::BORDER_REPLICATE); },
        1);
});

const Workload kMedian("3 x 3 median", "cv::medianBlur", 3.0, [](Race& race) {
    RunAgainstOpenCv(
        race, [](BitmapRecord* bitmap) { return MV_MedianFilterBitmap(bitmap, 3); },
        [](const cv::Mat& photo, cv::Mat& result) { cv::medianBlur(photo, result, 3); }, 0);
});

const Workload kGamma("gamma", "cv::LUT", 1.5, [](Race& race) {
    const auto correct = [](const cv::Mat& photo, cv::Mat& result) {
        cv::Mat1b table(1, 256);
        for (int i = 0; i < table.cols; ++i) table(i) = cv::saturate_cast<uint8_t>(255 * std::pow(i / 255.0, 1 / 2.2));
        cv::LUT(photo, table, result);
    };
    RunAgainstOpenCv(race, [](BitmapRecord* bitmap) { return MV_GammaCorrectBitmap(bitmap, 220); }, correct, 0);
});

}  // namespace
}  // namespace mivo::bench
