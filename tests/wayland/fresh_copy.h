// A copy the program makes now, read back from the X clipboard (XWayland's).
// The clipboard is taken from the program first, by xclip holding a text, so
// that a picture found there afterwards is the new copy and no older one.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "core/bitmap.h"
#include "tests/support/clipboard_image.h"
#include "tests/support/command_output.h"
#include "tests/wayland/event_wait.h"

namespace vistrel::wayland {

// Empties the clipboard, calls `press` (the key that copies), and waits for the
// program to offer a picture there; an empty bitmap, with `problem` saying
// what never came, if none came.
inline Bitmap FreshCopy(const std::function<void()>& press, std::string* problem) {
    // xclip keeps the clipboard (as text) until another program takes it.
    if (std::system("printf empty | xclip -selection clipboard -i >/dev/null 2>&1") != 0) {
        *problem = "xclip could not take the clipboard";
        return {};
    }
    if (!WaitFor([] {
            return e2e::CommandOutput("xclip -selection clipboard -o 2>/dev/null") == "empty";
        })) {
        *problem = NeverCame("the clipboard held by xclip");
        return {};
    }
    press();
    // xclip answers any target with its text, which is no picture.
    Bitmap copy;
    if (!WaitFor([&] {
            copy = e2e::ClipboardPng();
            return copy.Width() > 0;
        }))
        *problem = NeverCame("a picture on the clipboard");
    return copy;
}

}  // namespace vistrel::wayland
