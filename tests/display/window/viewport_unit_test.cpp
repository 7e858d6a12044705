/*
 * Lays out viewports from tables of image sizes, styles, zooms and scroll codes, and compares the
 * display rectangle and both scroll axes with worked numbers. LayOut takes an image size, a style
 * and a client area; SetZoom, SetDisplayRect and ZoomAtPoint leave state behind that the tests
 * bring into force with a further LayOut. The scroll and zoom tables run on a single viewport, so
 * their rows depend on their order, while the two layout tables start afresh at each row.
 */
#include "display/window/viewport.h"

#include <gtest/gtest.h>

#include <array>

namespace mivo::test {
namespace {

using Four = std::array<int64_t, 4>;

constexpr DWORD kBars = WS_HSCROLL | WS_VSCROLL;
// The client is 150 x 120 without bars. A vertical bar takes 16 from the width and leaves 134; a
// horizontal one takes 12 from the height and leaves 108.
constexpr ClientArea kArea = {{150, 120}, {16, 12}};

Four Edges(const Viewport& view) {
    const RECT& rect = view.DisplayRect();
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// The room one bar takes can call for the other. An image of 200 x 115 needs the horizontal bar,
// which leaves 108 rows for 115, so the vertical bar comes too; the maxima are 200 - 134 - 1 = 65
// and 115 - 108 - 1 = 6. At 200 x 108 the rows fit exactly and one bar is enough.
TEST(Viewport, EachBarTakesRoomFromTheOtherAxis) {
    const struct {
        Extent image;
        DWORD style;
        Four clientAndMaxima;
    } cases[] = {
        {{150, 120}, kBars, {150, 120, 0, 0}},
        {{200, 108}, kBars, {150, 108, 49, 0}},
        {{200, 115}, kBars, {134, 108, 65, 6}},
        {{134, 200}, kBars, {134, 120, 0, 79}},
        {{140, 200}, kBars, {134, 108, 5, 91}},
        {{200, 200}, WS_HSCROLL, {150, 108, 49, 0}},
        {{200, 200}, WS_VSCROLL, {134, 120, 0, 79}},
        {{200, 200}, 0, {150, 120, 0, 0}},
        {{200, 200}, kBars | WndStyleFit, {150, 120, 0, 0}},
        {{200, 200}, kBars | WndStyleCentre, {150, 120, 0, 0}},
    };
    for (const auto& c : cases) {
        Viewport view;
        view.LayOut(c.image, c.style, kArea);
        const ScrollAxis& x = view.Axis(SB_HORZ);
        const ScrollAxis& y = view.Axis(SB_VERT);
        EXPECT_EQ((Four{x.client, y.client, x.maximum, y.maximum}), c.clientAndMaxima) << &c - cases;
    }
}

// Halves round up: 101 x 51 at 50 per cent is 51 x 26, and centring 101 in 150 gives 24.5, hence
// 25. Fitting scales to the client whatever the zoom (51 * 150 / 101 is 76), and so does the
// minimised picture, which is 32 x 16 even at zoom 0.
TEST(Viewport, StylesPlaceThePicture) {
    const struct {
        DWORD style;
        int zoom;
        Four edges;
        Four minimised;
    } cases[] = {
        {0, 50, {0, 0, 51, 26}, {0, 0, 32, 16}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 32, 16}},
        {WndStyleFit, 50, {0, 0, 150, 76}, {0, 0, 32, 16}},
        {WndStyleCentre, 100, {25, 35, 126, 86}, {0, 8, 32, 24}},
        {WndStyleCentre, 200, {-26, 9, 176, 111}, {0, 8, 32, 24}},
        {WndStyleCentre | WndStyleFit, 100, {0, 22, 150, 98}, {0, 8, 32, 24}},
    };
    for (const auto& c : cases) {
        Viewport view;
        EXPECT_EQ(view.SetZoom(c.zoom), 100);
        view.LayOut(Extent{101, 51}, c.style, kArea);
        EXPECT_EQ(Edges(view), c.edges) << &c - cases;
        view.LayOutMinimised(Extent{101, 51}, c.style, {32, 32});
        EXPECT_EQ(Edges(view), c.minimised) << &c - cases;
    }
}

TEST(Viewport, ADisplayRectIsHeldToTheScrollRangeOnlyAndOutlivesMinimising) {
    Viewport view;
    view.SetDisplayRect({10, -500, 310, -200});
    view.LayOutMinimised(Extent{9, 9}, 0, {32, 32});
    view.LayOut(Extent{9, 9}, 0, kArea);
    EXPECT_EQ(Edges(view), (Four{10, -500, 310, -200}));
    view.LayOut(Extent{9, 9}, kBars, kArea);
    // The 300 rows can scroll by 300 - 108 - 1 = 191 at most, so a top of -500 becomes -191. A
    // left edge of 10 would be position -10 and is held to 0.
    EXPECT_EQ(Edges(view), (Four{0, -191, 300, 109}));
    // Setting a zoom drops the given rectangle, and the picture has the size of its image again.
    view.SetZoom(100);
    view.LayOut(Extent{9, 9}, kBars, kArea);
    EXPECT_EQ(Edges(view), (Four{0, 0, 9, 9}));
}

// A line is 12 and a page 108, within a range that ends at 400 - 120 - 1 = 279. Tracking the thumb
// moves the picture only with WndStyleTrackThumb; dropping it always does.
TEST(Viewport, ScrollCodesMoveWithinTheRange) {
    const struct {
        int code;
        int thumb;
        DWORD style;
        int position;
    } steps[] = {
        {SB_LINEUP, 0, 0, 0},
        {SB_LINEDOWN, 0, 0, 12},
        {SB_PAGEDOWN, 0, 0, 120},
        {SB_LINEUP, 0, 0, 108},
        {SB_THUMBTRACK, 7, 0, 108},
        {SB_THUMBTRACK, 7, WndStyleTrackThumb, 7},
        {SB_THUMBPOSITION, 200, 0, 200},
        {SB_ENDSCROLL, 0, 0, 200},
        {SB_BOTTOM, 0, 0, 279},
        {SB_PAGEDOWN, 0, 0, 279},
        {SB_PAGEUP, 0, 0, 171},
        {SB_THUMBPOSITION, 9999, 0, 279},
        {SB_TOP, 0, 0, 0},
    };
    Viewport view;
    view.LayOut(Extent{50, 400}, kBars, kArea);
    int before = 0;
    for (const auto& step : steps) {
        // Scroll returns the distance moved, not the new position: 108 for the page from 12 to
        // 120, and 0 at either end.
        EXPECT_EQ(view.Scroll(SB_VERT, step.code, step.thumb, step.style), step.position - before) << &step - steps;
        EXPECT_EQ(Edges(view), (Four{0, -step.position, 50, 400 - step.position}));
        before = step.position;
    }
}

// With both bars the middle of the client is (67, 54). At 400 per cent the point (50, 40) lies at
// (200, 160), so the edges start at 67 - 200 = -133 and 54 - 160 = -106. TRUE disregards the point
// in the request and keeps the one already in the middle.
TEST(Viewport, ZoomingBringsThePointToTheMiddle) {
    const struct {
        WndZoomRequest request;
        Four edges;
    } steps[] = {
        {{0, 400, FALSE, 50, 40}, {-133, -106, 267, 294}},
        {{0, 800, TRUE, 1, 1}, {-333, -266, 467, 534}},
        {{0, 800, FALSE, -999, 999}, {0, -691, 800, 109}},
        {{0, 0, TRUE}, {0, 0, 0, 0}},
        {{0, 200, TRUE}, {0, 0, 200, 200}},
    };
    Viewport view;
    view.LayOut(Extent{100, 100}, kBars, kArea);
    int before = 100;
    for (const auto& step : steps) {
        EXPECT_EQ(view.ZoomAtPoint({100, 100}, kArea, step.request), std::exchange(before, step.request.Percent));
        view.LayOut(Extent{100, 100}, kBars, kArea);
        EXPECT_EQ(Edges(view), step.edges) << &step - steps;
    }
}

// An overflow on the way is for UBSan to find.
TEST(Viewport, ExtremeValuesStayInRange) {
    constexpr int kExtremes[] = {INT_MIN, -1, 0, 1, INT_MAX};
    constexpr Extent kImage = {INT_MAX, 1};
    for (const int a : kExtremes) {
        for (const int b : kExtremes) {
            for (const DWORD style : {DWORD{0}, kBars, DWORD{WndStyleCentre}, DWORD{WndStyleFit}}) {
                Viewport view;
                // Where a is greater than b the sides are the wrong way round, yet the width
                // checked below must not be negative.
                view.SetDisplayRect({a, b, b, a});
                view.LayOut(kImage, style, kArea);
                view.Scroll(SB_VERT, SB_PAGEUP, 0, style);
                view.ZoomAtPoint(kImage, kArea, {0, a, FALSE, b, b});
                view.LayOut(kImage, style, {{}, kArea.bars});
                view.Scroll(SB_HORZ, SB_PAGEDOWN, 0, style);
                EXPECT_GE(view.Axis(SB_HORZ).position, 0);
                EXPECT_LE(view.Axis(SB_HORZ).position, view.Axis(SB_HORZ).maximum);
                EXPECT_GE(WidthOf(view.DisplayRect()), 0);
            }
        }
    }
}

}  // namespace
}  // namespace mivo::test
