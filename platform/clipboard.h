// The system clipboard, as the magnifier uses it: one image at a time.
#pragma once

#include <memory>
#include <stdexcept>

#include "core/bitmap.h"

namespace vistrel {

class ClipboardError : public std::runtime_error {
  public:
    ClipboardError() : std::runtime_error("Cannot open clipboard") {}
};

class ClipboardService {
  public:
    virtual ~ClipboardService() = default;
    // Replaces the clipboard's content with a copy of the image, offered in the
    // platform's standard image formats; an image without pixels just empties the
    // clipboard. Throws ClipboardError, changing nothing, when the clipboard
    // cannot be taken.
    virtual void PutImage(const Bitmap& image) = 0;
};

std::unique_ptr<ClipboardService> CreateClipboardService();

}  // namespace vistrel
