/*
 * Integer scaling from an output's buffer pixels to layout and stream coordinates, and the
 * per-output state of CursorTrack. Each event updates that output's entry, which At creates on
 * demand. SetOutput, DropOutput, Leave and Position then re-run Choose; Enter and Hotspot do not.
 * Choose picks the output the pointer is on, and it bumps the serial only when the chosen output
 * or position changes.
 */
#include "platform/screen/portal/cursor_mapping.h"

namespace vistrel {
namespace {

// v*to/from, done in long long so the product cannot overflow int. Example: 1000 of a 2880-wide
// buffer onto 1440 logical pixels gives 500; -1 gives -((1440+2879)/2880) = -1 rather than 0. A
// non-positive `from` leaves v unscaled.
int Scale(int v, int to, int from) {
    if (from <= 0 || to == from) return v;
    // Rounded down, negative values too: a point left of the output stays left of it.
    const long long n = static_cast<long long>(v) * to;
    return static_cast<int>(n >= 0 ? n / from : -((-n + from - 1) / from));
}

// Right and bottom are exclusive: a 2880-wide buffer holds x 0 to 2879.
bool Inside(const OutputPlace& place, Point p) {
    return p.x >= 0 && p.y >= 0 && p.x < place.bufferWidth && p.y < place.bufferHeight;
}

}  // namespace

Point OutputToLayout(const OutputPlace& output, Point buffer) {
    const Rect& l = output.logical;
    return {l.left + Scale(buffer.x, l.Width(), output.bufferWidth),
            l.top + Scale(buffer.y, l.Height(), output.bufferHeight)};
}

// An exact match of the output's logical rectangle wins first. Otherwise a non-empty stream with
// the same top-left corner scales the buffer to the stream's own size; for example, a 2880-wide
// stream over a 2880-wide buffer keeps x 1000 at 1000. With neither, the layout point stands.
Point LayoutToStreams(const OutputPlace& output, Point buffer, const std::vector<Rect>& streams) {
    const Rect& l = output.logical;
    for (const Rect& s : streams)
        if (s == l) return OutputToLayout(output, buffer);
    for (const Rect& s : streams)
        if (s.left == l.left && s.top == l.top && !s.Empty())
            return {s.left + Scale(buffer.x, s.Width(), output.bufferWidth),
                    s.top + Scale(buffer.y, s.Height(), output.bufferHeight)};
    return OutputToLayout(output, buffer);
}

// Grows the vector so that any index is valid; new entries start unknown and outside.
CursorTrack::Output& CursorTrack::At(std::size_t output) {
    if (output >= outputs_.size()) outputs_.resize(output + 1);
    return outputs_[output];
}

void CursorTrack::SetOutput(std::size_t output, const OutputPlace& place) {
    Output& o = At(output);
    o.known = true;
    o.place = place;
    Choose();
}

void CursorTrack::DropOutput(std::size_t output) {
    if (output >= outputs_.size()) return;
    // The reset entry is unknown, so Choose skips it; newest_ may still name this index, but Place
    // then gives none for it.
    outputs_[output] = Output{};
    Choose();
}

// Enter does not run Choose: with positioned false, the output cannot win until a Position comes.
void CursorTrack::Enter(std::size_t output) {
    Output& o = At(output);
    o.inside = true;
    o.positioned = false;  // the position that follows counts, not an old one
}

// Choose may now move to another output that the pointer is still inside.
void CursorTrack::Leave(std::size_t output) {
    Output& o = At(output);
    o.inside = false;
    o.positioned = false;
    Choose();
}

void CursorTrack::Position(std::size_t output, int x, int y) {
    Output& o = At(output);
    // A position implies the pointer is inside, even where the enter was missed.
    o.inside = true;
    o.positioned = true;
    o.buffer = {x, y};
    // events_ counts only positions, so `told` values are unique and order positions across all
    // outputs.
    o.told = ++events_;
    Choose();
}

void CursorTrack::Hotspot(std::size_t output, int x, int y) {
    Output& o = At(output);
    o.hotspot = {x, y};
    // Refreshes the current pointer's hotspot in place, without bumping the serial.
    if (newest_ && newest_->output == output) newest_->hotspot = o.hotspot;
}

// Candidates are known, inside and positioned. One whose buffer holds its position beats one whose
// buffer does not, and among equals the newest told wins. Example: output 0 holds its point and
// was told at 5, output 1 does not and was told at 7; output 0 is chosen.
void CursorTrack::Choose() {
    const Output* best = nullptr;
    std::size_t bestIndex = 0;
    bool bestHolds = false;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const Output& o = outputs_[i];
        if (!o.known || !o.inside || !o.positioned) continue;
        const bool holds = Inside(o.place, o.buffer);
        if (best && (bestHolds && !holds)) continue;
        if (best && holds == bestHolds && o.told < best->told) continue;
        best = &o, bestIndex = i, bestHolds = holds;
    }
    if (!best) return;  // the last place stands
    const Pointer chosen{bestIndex, best->buffer, best->hotspot};
    // Same output and point: only the hotspot changes, so Serial counts moves only.
    if (newest_ && newest_->output == chosen.output && newest_->buffer == chosen.buffer) {
        newest_->hotspot = chosen.hotspot;
        return;
    }
    newest_ = chosen;
    ++serial_;
}

std::optional<CursorTrack::Pointer> CursorTrack::Newest() const {
    return newest_;
}

// None for an index never set, out of range, or dropped.
std::optional<OutputPlace> CursorTrack::Place(std::size_t output) const {
    if (output >= outputs_.size() || !outputs_[output].known) return std::nullopt;
    return outputs_[output].place;
}

}  // namespace vistrel
