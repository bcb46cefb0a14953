#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace vistrel {
namespace {

class QtClipboard final : public ClipboardService {
public:
    void PutImage(const Bitmap& image) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) throw ClipboardError();
        if (image.Width() < 1 || image.Height() < 1) {
            clipboard->clear();
            return;
        }
        const QImage view(image.ScanLine(0), image.Width(), image.Height(),
                          static_cast<qsizetype>(image.Stride()), QImage::Format_BGR888);
        clipboard->setImage(view.convertToFormat(QImage::Format_RGB32));  // a deep copy
        // Where the window system keeps a clipboard owner (X11), not getting
        // ownership means another program holds the clipboard.
        if (clipboard->supportsSelection() && !clipboard->ownsClipboard()) throw ClipboardError();
    }
};

}  // namespace

std::unique_ptr<ClipboardService> CreateClipboardService() { return std::make_unique<QtClipboard>(); }

}  // namespace vistrel
