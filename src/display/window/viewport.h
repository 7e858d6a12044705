// Where the picture lies in a bitmap window: zoom, layout and scrolling, as arithmetic that needs no window.
#pragma once

#include <optional>

#include "display/rect.h"

namespace mivo {

struct Extent {
    int width = 0;
    int height = 0;
};

// The room that a window has.
struct ClientArea {
    Extent size;  // as it would be without scroll bars
    Extent bars;  // the width of a vertical bar, and the height of a horizontal one
};

struct ScrollAxis {
    int client = 0;  // what the other axis' bar leaves
    int maximum = 0;
    int position = 0;
    int step = 0;

    void Measure(int wanted, int available);
    void MoveTo(int64_t target);

    // Where an SB_ code asks to go.
    int64_t TargetOf(int code, int thumb) const;
};

// A `style` is the window's, with the scroll bars that it may show. A `bar` is SB_HORZ or SB_VERT.
class Viewport {
public:
    const RECT& DisplayRect() const { return display_; }
    const ScrollAxis& Axis(int bar) const { return bar == SB_HORZ ? horizontal_ : vertical_; }

    // How large the picture asks to be.
    Extent ExtentOf(Extent image) const;

    // These take full effect at the next layout. The two that zoom return the zoom before.
    int SetZoom(int percent);
    int ZoomAtPoint(Extent image, const ClientArea& area, const WndZoomRequest& request);
    void SetDisplayRect(const RECT& rect);
    void ScrollHome() { horizontal_.position = vertical_.position = 0; }

    void LayOut(std::optional<Extent> image, DWORD style, const ClientArea& area);
    void LayOutMinimised(std::optional<Extent> image, DWORD style, Extent client);

    // Obeys an SB_ code, and returns by how much the position has changed.
    int Scroll(int bar, int code, int thumb, DWORD style);

private:
    void Measure(Extent wanted, const ClientArea& area);
    void Fit(Extent image);
    void Centre();

    int zoom_ = 100;
    std::optional<Extent> explicitExtent_;  // overrides the zoom
    RECT display_{};                        // of the whole picture, in client coordinates
    ScrollAxis horizontal_;
    ScrollAxis vertical_;
};

}  // namespace mivo
