#include "tests/windows/wine_program_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/bmp_image.h"
#include "tests/support/command_output.h"
#include "tests/support/images.h"
#include "tests/windows/windows_probe.h"

namespace vistrel::e2e {
namespace {

// The part `area` of `image`.
Bitmap Cropped(const Bitmap& image, const Rect& area) {
    Bitmap out(area.Width(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            SetRgb(out, x, y, Rgb(image, area.left + x, area.top + y));
    return out;
}

}  // namespace

std::string ClipboardOutput(const std::string& target) {
    // An owner that leaves the clipboard as it is asked never answers: not
    // waiting for it long, the caller asks again.
    return CommandOutput("timeout 10 xclip -selection clipboard -t " + target + " -o 2>/dev/null");
}

bool IsActive(XWindow w) {
    const std::string active = CommandOutput("xdotool getactivewindow 2>/dev/null");
    return !active.empty() && std::stoul(active) == w;
}

WinePrefix& WineProgramSession::Prefix() {
    static WinePrefix prefix;  // removed, its server ended, when the binary exits
    return prefix;
}

void WineProgramSession::Begin() {
    x_ = std::make_unique<XSession>();
    x_->PaintPattern();
    Prefix().DeleteKey(kUserKey);
    Prefix().DeleteKey(kMachineKey);
}

void WineProgramSession::End() {
    program_.reset();
    window_ = 0;
}

void WineProgramSession::StoreSettings(const std::map<std::string, std::string>& values,
                                       const char* key) {
    for (const auto& [name, value] : values) Prefix().AddValue(key, name, {"REG_SZ", value});
}

void WineProgramSession::Launch() {
    window_ = 0;
    program_ = std::make_unique<Program>(kWineLoader, Prefix().Environment(), "",
                                         std::vector<std::string>{VISTREL_WINDOWS_PROGRAM_PATH});
}

bool WineProgramSession::Start() {
    Launch();
    return AwaitWindow();
}

bool WineProgramSession::AwaitWindow(XWindow box) {
    // An error box bears the same title as the window.
    testing::WaitFor(
        [&] {
            for (XWindow w : x_->FindWindows("Vistrel"))
                if (w != box) window_ = w;
            return window_ != 0 || !program_->Running();
        },
        kWineStart);
    if (!window_)
        ADD_FAILURE() << testing::NeverCame("the program's window", kWineStart)
                      << (program_->Running() ? "" : "; the program ended");
    return window_ != 0;
}

Rect WineProgramSession::ClientRect() {
    return x_->ClientRect(window_);
}

Rect WineProgramSession::OuterRect() {
    // Wine's X window is the client area: the probed window with that corner.
    const Rect client = ClientRect();
    for (const ProbedWindow& w : ProbeWindows(Prefix(), "Vistrel"))
        if (w.client.x == client.left && w.client.y == client.top) return w.outer;
    return {};
}

// Wine's X window is the client area (a window manager draws the frame, or
// nothing does); the view lies at (12, 12) in it at 96 ppi, 544 - 37 by
// 429 - 121 at the designed outer size.
Rect WineProgramSession::ViewRect(double ppiScale) {
    const Rect c = ClientRect();
    const int at = static_cast<int>(12 * ppiScale);
    return {c.left + at, c.top + at, c.left + at + static_cast<int>(507 * ppiScale),
            c.top + at + static_cast<int>(308 * ppiScale)};
}

int WineProgramSession::AwaitView(const Bitmap& expected, std::string* first, double ppiScale) {
    int bad = -1;
    testing::WaitFor(
        [&] { return (bad = Mismatches(x_->Grab(ViewRect(ppiScale)), expected, first)) == 0; },
        kWineReaction);
    return bad;
}

int WineProgramSession::AwaitPart(const Bitmap& expected, const Rect& part, std::string* first) {
    const Rect view = ViewRect();
    const Rect onScreen{view.left + part.left, view.top + part.top, view.left + part.right,
                        view.top + part.bottom};
    const Bitmap wanted = Cropped(expected, part);
    int bad = -1;
    testing::WaitFor([&] { return (bad = Mismatches(x_->Grab(onScreen), wanted, first)) == 0; },
                     kWineReaction);
    return bad;
}

int WineProgramSession::PointAndCompare(Point p, const Bitmap& expected, std::string* first,
                                        double ppiScale) {
    x_->MovePointer(p.x, p.y);
    return AwaitView(expected, first, ppiScale);
}

void WineProgramSession::Key(const char* keysym, const std::vector<const char*>& modifiers) {
    // With no window manager the keyboard follows the pointer unless a window
    // takes the focus; the pointer is elsewhere, over the source. The focus is
    // the window's once the server has the request, before the key comes.
    x_->Focus(window_);
    x_->PressKey(keysym, modifiers);
}

void WineProgramSession::ClearClipboard() {
    // xclip keeps the clipboard (as text) until another program takes it.
    ASSERT_EQ(std::system("printf empty | xclip -selection clipboard -i >/dev/null 2>&1"), 0);
    ASSERT_TRUE(
        testing::WaitFor([] { return ClipboardOutput("UTF8_STRING") == "empty"; }, kWineReaction))
        << testing::NeverCame("the clipboard held by xclip", kWineReaction);
}

Bitmap WineProgramSession::AwaitClipboardImage(std::string* problem,
                                               std::chrono::milliseconds limit) {
    // xclip, holding the clipboard until the program takes it, would answer
    // with its text whatever the target: wait for an owner that offers a bitmap.
    // A read that wine's clipboard owner does not answer in time under load comes
    // back empty: read again until a whole bitmap comes.
    Bitmap image;
    std::string last = "no image/bmp offered";
    const bool came = testing::WaitFor(
        [&] {
            if (ClipboardOutput("TARGETS").find("image/bmp") == std::string::npos) return false;
            image = DecodeBmp(ClipboardOutput("image/bmp"), &last);
            return image.Width() > 0;
        },
        limit);
    *problem = came
                   ? std::string()
                   : testing::NeverCame(
                         "an image/bmp on the clipboard that decodes (the last read: " + last + ")",
                         limit);
    return image;
}

Bitmap WineProgramSession::CopyByKey(const char* letter, std::string* problem) {
    // On a loaded machine wine, with no window manager, has been seen to bring
    // no copy at all after such a key, while the same key pressed again copies.
    // A copy can be repeated without harm, so the key is pressed again after a
    // while, until the copy comes or the patience is spent.
    constexpr auto kKeyBroughtNothing = std::chrono::seconds(10);
    ClearClipboard();
    const auto end = std::chrono::steady_clock::now() + kWineReaction;
    Bitmap image;
    do {
        Key(letter, {"Control_L"});
        image = AwaitClipboardImage(problem, kKeyBroughtNothing);
        if (image.Width() > 0) return image;
        std::fprintf(stderr, "no copy within %lld s of Ctrl+%s (%s): pressing it again\n",
                     static_cast<long long>(kKeyBroughtNothing.count()), letter, problem->c_str());
    } while (std::chrono::steady_clock::now() < end);
    *problem = testing::NeverCame(std::string("a copy after Ctrl+") + letter, kWineReaction) +
               " (the last wait: " + *problem + ")";
    return image;
}

int WineProgramSession::AwaitExit(std::chrono::milliseconds timeout) {
    return program_->Wait(timeout);
}

}  // namespace vistrel::e2e
