/*
 * Makes one pass's picture in order: the source area is captured into a bitmap, scaled to fill the
 * view with an optional marker on top, and that same capture then answers colour requests where it
 * covers the pixel.
 */
#include "mag/view_renderer.h"

#include <QPainter>
#include <QPolygon>

#include "logic/marker.h"
#include "logic/stretch.h"
#include "mag/view_widget.h"
#include "resample/filters.h"
#include "resample/rescale.h"

namespace vistrel {

RenderResult CaptureSource(ScreenServices& screen, const PassGeometry& g, Bitmap& source) {
    // Checked before the screen is asked for anything.
    if (g.sourceRect.Empty()) return RenderResult::EmptySource;
    if (!screen.Capture(g.sourceRect, source)) return RenderResult::CaptureFailed;
    return RenderResult::Drawn;
}

void ZoomInto(Bitmap& source, Bitmap& view, bool interpolate, bool marker, Point tip) {
    if (interpolate) {
        const FilterEntry& lanczos = FilterFor(Filter::Lanczos3);
        FilteredRescale(source, view, lanczos.kernel, lanczos.support);
    } else {
        StretchNearest(source, view);
    }
    if (marker) DrawMarker(view, tip);
}

std::uint32_t ColourAt(ScreenServices& screen, const Bitmap& source, const Rect& area, Point p) {
    // The capture is used only when it holds the point and still has the area's exact size;
    // otherwise the screen is asked for the single pixel.
    if (!area.Contains(p) || source.Width() != area.Width() || source.Height() != area.Height())
        return screen.PixelColour(p);
    // Source coordinates are relative to the area: point (105, 40) in an area with top-left (100,
    // 30) reads source pixel (5, 10).
    return source.ColourValue(p.x - area.left, p.y - area.top);
}

void DrawMarker(Bitmap& view, Point tip) {
    QImage image = BitmapAsImage(view);
    // A view without pixels gets no marker.
    if (image.isNull()) return;
    QPolygon arrow;
    for (const Point& v : MarkerPolygon(tip)) arrow << QPoint(v.x, v.y);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 0));  // one pixel wide, whatever the scale
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow);
}

}  // namespace vistrel
