/*
 * Derives the picture's rectangle from zoom or explicit extent, scroll positions and window style.
 * Measure decides which bars are needed and sets the client length and maximum of both axes;
 * MoveTo clamps to that maximum, so it has to come afterwards. LayOut negates the positions to get
 * the top left corner of display_, which Fit and Centre may then replace. Between layouts, Scroll
 * shifts display_ by as much as the position changes.
 */
#include "display/window/viewport.h"

#include <cstdlib>
#include <utility>

namespace mivo {
namespace {

constexpr int kFullSize = 100;  // percent
constexpr int kStepsPerPage = 10;

int AsLength(int64_t length) {
    return Saturated(std::max<int64_t>(length, 0));
}

// Scrolls so that what lay `offset` pixels into a picture of the old length comes to the middle.
void BringToMiddle(ScrollAxis& axis, int64_t offset, int64_t oldLength, int newLength) {
    // Offset 150 in a length of 300 becomes 300 in a length of 600; with a client of 200 the
    // position is then 200. An old length of 0 has no proportion to keep, so the position stays,
    // within the new maximum.
    axis.MoveTo(oldLength != 0 ? offset * newLength / oldLength - axis.client / 2 : axis.position);
}

}  // namespace

void ScrollAxis::Measure(int wanted, int available) {
    client = available;
    // At least 1, so that a line still scrolls in a client shorter than 10.
    step = std::max(client / kStepsPerPage, 1);
    maximum = AsLength(int64_t{wanted} - client - 1);
}

void ScrollAxis::MoveTo(int64_t target) {
    position = static_cast<int>(std::clamp<int64_t>(target, 0, maximum));
}

int64_t ScrollAxis::TargetOf(int code, int thumb) const {
    const int64_t here = position;
    // A page keeps one step of the old view: a client of 300 has a step of 30 and a page of 270.
    // The lower bound keeps a tiny client moving.
    const int page = std::max(client - step, step);
    switch (code) {
        case SB_LINEUP: return here - step;
        case SB_LINEDOWN: return here + step;
        case SB_PAGEUP: return here - page;
        case SB_PAGEDOWN: return here + page;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return thumb;
        case SB_TOP: return 0;
        case SB_BOTTOM: return maximum;
        default: return here;
    }
}

Extent Viewport::ExtentOf(Extent image) const {
    return explicitExtent_.value_or(Extent{AsLength(ScaleRounded(image.width, zoom_, kFullSize)),
                                           AsLength(ScaleRounded(image.height, zoom_, kFullSize))});
}

int Viewport::SetZoom(int percent) {
    // An explicit extent would override the new zoom.
    explicitExtent_.reset();
    return std::exchange(zoom_, percent);
}

int Viewport::ZoomAtPoint(Extent image, const ClientArea& area, const WndZoomRequest& request) {
    // The middle is read before Measure below, which may change the client lengths.
    const int64_t x = request.AtCentre ? horizontal_.client / 2 : request.X;
    const int64_t y = request.AtCentre ? vertical_.client / 2 : request.Y;
    const int before = SetZoom(request.Percent);
    const Extent extent = ExtentOf(image);
    Measure(extent, area);
    // display_ is still the old rectangle here, which supplies the old offset and length; the next
    // layout replaces it.
    BringToMiddle(horizontal_, x - display_.left, WidthOf(display_), extent.width);
    BringToMiddle(vertical_, y - display_.top, HeightOf(display_), extent.height);
    return before;
}

void Viewport::SetDisplayRect(const RECT& rect) {
    display_ = rect;
    // A rectangle with its bottom above its top counts by its absolute height, while a negative
    // width becomes 0.
    explicitExtent_ = {AsLength(WidthOf(rect)), AsLength(std::abs(HeightOf(rect)))};
    // Not clamped, so a left edge of 50 gives the position -50.
    horizontal_.position = Saturated(-int64_t{rect.left});
    vertical_.position = Saturated(-int64_t{rect.top});
}

// An axis without a scroll bar keeps its position, so that a display rectangle may lie anywhere.
void Viewport::LayOut(std::optional<Extent> image, DWORD style, const ClientArea& area) {
    const Extent extent = image ? ExtentOf(*image) : Extent{};
    const DWORD bars = style & (WndStyleFit | WndStyleCentre) ? 0 : style;
    // Fitted and centred pictures ask for no room, which makes both maxima 0 and so hides the
    // bars.
    Measure({bars & WS_HSCROLL ? extent.width : 0, bars & WS_VSCROLL ? extent.height : 0}, area);
    // This tests `style` and not `bars`, so that fitting or centring also brings the position back
    // to 0.
    if (style & WS_HSCROLL) horizontal_.MoveTo(horizontal_.position);
    if (style & WS_VSCROLL) vertical_.MoveTo(vertical_.position);
    if (!image) return;
    display_ = RectAt(-int64_t{horizontal_.position}, -int64_t{vertical_.position}, extent.width, extent.height);
    // Fit comes first because Centre keeps the size that it finds.
    if (style & WndStyleFit) Fit(*image);
    if (style & WndStyleCentre) Centre();
}

void Viewport::LayOutMinimised(std::optional<Extent> image, DWORD style, Extent client) {
    horizontal_.client = client.width;
    vertical_.client = client.height;
    // A minimised window always shows the whole picture. Measure is not called, so maxima and
    // scroll positions survive until the window is restored. Without a picture the aspect is 0 and
    // the rectangle fills the client.
    Fit(image.value_or(Extent{}));
    if (style & WndStyleCentre) Centre();
}

int Viewport::Scroll(int bar, int code, int thumb, DWORD style) {
    ScrollAxis& axis = bar == SB_HORZ ? horizontal_ : vertical_;
    const int64_t before = axis.position;
    const bool ignored = code == SB_THUMBTRACK && !(style & WndStyleTrackThumb);
    axis.MoveTo(ignored ? before : axis.TargetOf(code, thumb));
    const int64_t delta = axis.position - before;
    // The picture moves against the scroll position. The change is taken after clamping, so at
    // either end nothing moves.
    display_ = RectAt(display_.left - (bar == SB_HORZ ? delta : 0), display_.top - (bar == SB_VERT ? delta : 0),
                      WidthOf(display_), HeightOf(display_));
    return Saturated(delta);
}

// Either bar takes room from the other axis, which may then need its own.
void Viewport::Measure(Extent wanted, const ClientArea& area) {
    const Extent full = area.size;
    const Extent reduced = {full.width - area.bars.width, full.height - area.bars.height};
    // In an area of 300 x 300 with bars of 17, a picture of 290 x 400 needs a vertical bar; that
    // leaves a width of 283, so it needs a horizontal one too.
    const bool horizontalBar = wanted.width > (wanted.height > full.height ? reduced.width : full.width);
    const bool verticalBar = wanted.height > (wanted.width > full.width ? reduced.height : full.height);
    horizontal_.Measure(wanted.width, verticalBar ? reduced.width : full.width);
    vertical_.Measure(wanted.height, horizontalBar ? reduced.height : full.height);
}

void Viewport::Fit(Extent image) {
    display_ = {0, 0, horizontal_.client, vertical_.client};
    FitRectToAspect(display_, image.width, image.height);
}

void Viewport::Centre() {
    const int64_t width = WidthOf(display_);
    const int64_t height = HeightOf(display_);
    // A picture larger than the client gets a negative edge: a width of 500 in a client of 200
    // starts at -150.
    display_ = RectAt(horizontal_.client / 2 - width / 2, vertical_.client / 2 - height / 2, width, height);
}

}  // namespace mivo
