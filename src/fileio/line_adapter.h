// Turns rows of one pixel format into another's, by dithering or by plain conversion. Loading and saving share it.
#pragma once

#include <variant>

#include "color/convert.h"
#include "color/dither.h"

namespace mivo {

class LineAdapter {
public:
    static LineAdapter Converting(const PixelFormat& from, const PixelFormat& to, int width) {
        return {LineConverter(from, to), width};
    }
    static LineAdapter Dithering(const PixelFormat& from, int bits, int width, int method) {
        return {Ditherer(from, width, method, FixedPalette(bits), bits), width};
    }

    bool IsIdentity() const {
        const auto* converter = std::get_if<LineConverter>(&work_);
        return converter && converter->IsIdentity();
    }

    void Adapt(ByteView source, ByteSpan target) {
        if (auto* ditherer = std::get_if<Ditherer>(&work_)) return ditherer->DitherLine(source, target);
        std::get<LineConverter>(work_).Convert(source, target, width_);
    }

private:
    LineAdapter(std::variant<LineConverter, Ditherer> work, int width) : work_(std::move(work)), width_(width) {}

    std::variant<LineConverter, Ditherer> work_;
    int width_;
};

}  // namespace mivo
