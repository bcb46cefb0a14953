// Screen services over the Win32 API: the screen's device context copied with
// BitBlt into a device-independent bitmap kept from pass to pass, GetCursorPos,
// and the monitors from EnumDisplayMonitors.
//
// Positions are the virtual screen's: the primary monitor's top left corner is
// (0, 0) and other monitors may lie at negative positions. Qt makes the process
// aware of each monitor's DPI, so these are physical pixels, which the view shows
// one to one. Keeping the window on top is the window's own business: Qt's
// Windows plugin gives a Qt::WindowStaysOnTopHint window HWND_TOPMOST.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/screen/one_pixel.h"
#include "platform/screen/screen_rows.h"
#include "platform/screen/windows/windows_screen.h"

namespace vistrel {
namespace {

Rect ToRect(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
            static_cast<int>(r.bottom)};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& monitors = *reinterpret_cast<std::vector<Rect>*>(list);
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        monitors.insert(monitors.begin(), ToRect(info.rcMonitor));
    else
        monitors.push_back(ToRect(info.rcMonitor));
    return TRUE;
}

class WindowsScreen final : public ScreenServices {
  public:
    WindowsScreen() : memory_(CreateCompatibleDC(nullptr)) {}

    ~WindowsScreen() override {
        ReleaseDib();
        if (memory_) DeleteDC(memory_);
    }

    const char* Name() const override { return "windows"; }
    std::string Problem() const override { return problem_; }

    Point CursorPos() override {
        // No position while another desktop (a secure prompt, the lock screen) has
        // the input: keep the last one.
        POINT p{};
        if (GetCursorPos(&p)) cursor_ = {static_cast<int>(p.x), static_cast<int>(p.y)};
        return cursor_;
    }

    std::vector<Rect> Displays() override {
        std::vector<Rect> monitors;
        EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
        if (monitors.empty()) {
            const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
            const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
            monitors.push_back({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
        }
        return monitors;
    }

    std::uint32_t PixelColour(Point p) override {
        return CapturedPixelColour(p, pixel_,
                                   [this](const Rect& r, Bitmap& b) { return Capture(r, b); });
    }

    bool Capture(const Rect& area, Bitmap& image) override {
        image.SetPixelFormat(PixelFormat::Bgr24);
        image.SetSize(area.Width(), area.Height());
        image.Clear();  // what lies on no monitor stays black
        if (area.Empty()) return true;
        // Monitor by monitor: the gaps of the virtual screen's bounding box are on
        // no monitor and stay black.
        for (const Rect& monitor : Displays()) {
            const Rect part = area.Intersected(monitor);
            if (part.Empty()) continue;
            if (!Grab(part)) {
                problem_ = "Windows refused to give the screen's pixels.";
                return false;
            }
            CopyScreenRows(bits_, std::ptrdiff_t{dibWidth_} * 4, part.Width(), part.Height(), image,
                           part.left - area.left, part.top - area.top);
        }
        problem_.clear();
        return true;
    }

  private:
    // Copies the screen's `part` to the top left of the bitmap, which grows to fit.
    bool Grab(const Rect& part) {
        if (!memory_) return false;
        if (part.Width() > dibWidth_ || part.Height() > dibHeight_) {
            ReleaseDib();
            if (!MakeDib(std::max(part.Width(), dibWidth_), std::max(part.Height(), dibHeight_)))
                return false;
        }
        // The screen's context is a shared one: taken for each copy, not kept.
        HDC screen = GetDC(nullptr);
        if (!screen) return false;
        // CAPTUREBLT: layered windows (menus, tool tips, see-through windows) too,
        // as the user sees them.
        const BOOL copied = BitBlt(memory_, 0, 0, part.Width(), part.Height(), screen, part.left,
                                   part.top, SRCCOPY | CAPTUREBLT);
        ReleaseDC(nullptr, screen);
        GdiFlush();  // the copy is in the bits before they are read
        return copied != FALSE;
    }

    bool MakeDib(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // rows top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;  // blue, green, red, unused: rows need no padding
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!dib_ || !bits) {
            ReleaseDib();
            return false;
        }
        previous_ = SelectObject(memory_, dib_);
        bits_ = static_cast<std::uint8_t*>(bits);
        dibWidth_ = width;
        dibHeight_ = height;
        return true;
    }

    void ReleaseDib() {
        if (previous_) SelectObject(memory_, previous_);
        if (dib_) DeleteObject(dib_);
        previous_ = nullptr;
        dib_ = nullptr;
        bits_ = nullptr;
        dibWidth_ = dibHeight_ = 0;
    }

    HDC memory_;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    int dibWidth_ = 0;
    int dibHeight_ = 0;
    Point cursor_{};
    Bitmap pixel_;
    std::string problem_;
};

}  // namespace

std::unique_ptr<ScreenServices> CreateWindowsScreenServices() {
    return std::make_unique<WindowsScreen>();
}

const ScreenBackend kWindowsBackend = {
    "windows",
    [] { return true; },
    [](const ScreenOptions&, std::string*) { return CreateWindowsScreenServices(); },
};

}  // namespace vistrel
