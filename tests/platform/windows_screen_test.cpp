// The Win32 screen backend against the real Win32 API (on Linux: wine on a
// virtual X display). A window of our own shows a pattern in which every pixel
// names its screen position; the backend must read it back one to one.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/screen/windows/windows_screen.h"

namespace vistrel {
namespace {

// The pattern's colour at screen position (x, y), red in the low byte. Never
// black (blue is at least 0x40), so it cannot be taken for "beyond the screen".
std::uint32_t PatternRgb(int x, int y) {
    const std::uint32_t red = static_cast<std::uint32_t>(x * 7 + 11) & 0xff;
    const std::uint32_t green = static_cast<std::uint32_t>(y * 5 + 3) & 0xff;
    const std::uint32_t blue = 0x40 | (static_cast<std::uint32_t>(x ^ y) & 0x3f);
    return red | green << 8 | blue << 16;
}

constexpr Rect kWindow{0, 0, 320, 240};  // at the primary monitor's top left corner

LRESULT CALLBACK PatternWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcW(window, message, w, l);
    const int width = kWindow.Width(), height = kWindow.Height();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = PatternRgb(kWindow.left + x, kWindow.top + y);
            // A 32-bit DIB holds blue, green, red, unused: 0x00RRGGBB.
            pixels[static_cast<std::size_t>(y) * width + x] =
                (c & 0xff) << 16 | (c & 0xff00) | (c >> 16 & 0xff);
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info,
                      DIB_RGB_COLORS);
    EndPaint(window, &paint);
    return 0;
}

void PumpMessages(int milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
}

class WindowsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW type{};
        type.lpfnWndProc = PatternWindowProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"VistrelPattern";
        RegisterClassW(&type);
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"VistrelPattern", L"pattern",
                                  WS_POPUP | WS_VISIBLE, kWindow.left, kWindow.top, kWindow.Width(),
                                  kWindow.Height(), nullptr, nullptr, type.hInstance, nullptr);
        ASSERT_NE(window_, nullptr) << "no window can be shown (no desktop?)";
        UpdateWindow(window_);
        PumpMessages(300);
        screen_ = CreateWindowsScreenServices();
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
    }

    // Pixels of `image` (area-sized, at `area`) that differ from what is expected:
    // the pattern inside the window, black beyond the screen. Others not compared.
    int Mismatches(const Bitmap& image, const Rect& area, const Rect& screen) {
        int wrong = 0;
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x) {
                const Point p{area.left + x, area.top + y};
                const std::uint32_t got = image.ColourValue(x, y);
                if (kWindow.Contains(p) && got != PatternRgb(p.x, p.y)) ++wrong;
                if (!screen.Contains(p) && got != 0) ++wrong;
            }
        return wrong;
    }

    Rect Primary() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

    HWND window_ = nullptr;
    std::unique_ptr<ScreenServices> screen_;
};

TEST_F(WindowsScreen, NameAndDisplays) {
    EXPECT_STREQ(screen_->Name(), "windows");
    const std::vector<Rect> displays = screen_->Displays();
    ASSERT_FALSE(displays.empty());
    EXPECT_EQ(displays.front(), Primary()) << "the primary monitor comes first";
}

// Areas inside the window, across its corner, beyond the screen's top left
// corner, and wholly beyond it; in sizes that grow and shrink, so the bitmap
// kept between captures is reused at a size other than its own.
TEST_F(WindowsScreen, CapturesOneToOneAndBlackBeyondTheScreen) {
    const Rect screen = Primary();
    const Rect areas[] = {
        {10, 20, 60, 60}, {5, 7, 305, 207},     {300, 200, 340, 260}, {-30, -20, 40, 50},
        {17, 3, 18, 4},   {-50, -50, -10, -10}, {100, 100, 100, 100}, {20, 30, 250, 230},
    };
    for (const Rect& area : areas) {
        Bitmap image(3, 3, PixelFormat::Bgr32);
        ASSERT_TRUE(screen_->Capture(area, image)) << screen_->Problem();
        EXPECT_EQ(image.GetPixelFormat(), PixelFormat::Bgr24);
        EXPECT_EQ(image.Width(), area.Width());
        EXPECT_EQ(image.Height(), area.Height());
        EXPECT_EQ(Mismatches(image, area, screen), 0) << "area " << area.left << "," << area.top
                                                      << " to " << area.right << "," << area.bottom;
    }
}

TEST_F(WindowsScreen, PixelColourRedInTheLowByteAndBlackBeyondTheScreen) {
    for (const Point p : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{123, 45}, Point{319, 239}})
        EXPECT_EQ(screen_->PixelColour(p), PatternRgb(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(screen_->PixelColour({-1, 5}), 0u);
    EXPECT_EQ(screen_->PixelColour({5, -1}), 0u);
}

TEST_F(WindowsScreen, CursorPosFollowsThePointer) {
    for (const Point p : {Point{321, 123}, Point{0, 0}, Point{7, 300}}) {
        ASSERT_TRUE(SetCursorPos(p.x, p.y));
        PumpMessages(50);
        EXPECT_EQ(screen_->CursorPos(), p);
    }
}

}  // namespace
}  // namespace vistrel
