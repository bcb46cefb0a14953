// Cursor sessions on a Wayland connection of our own, read on the event loop
// through a socket notifier: the compositor's messages wake it, nothing else.
// Each output is followed through xdg-output (its place in the layout) and
// wl_output (its mode and transform, which give its buffer's size).
#include "platform/screen/portal/cursor_session.h"

#include <wayland-client.h>
#include <QSocketNotifier>

#include <algorithm>
#include <cstring>
#include <list>

#include <ext-image-capture-source-v1-client-protocol.h>
#include <ext-image-copy-capture-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>
#include "platform/screen/portal/cursor_mapping.h"

namespace vistrel {
namespace {

class Sessions;

// One per wl_output global. Its address is the user data of every listener it has, so it lives in
// a std::list and never moves; owner lets the static listeners reach the Sessions.
struct Output {
    Sessions* owner = nullptr;
    std::uint32_t name = 0;  // the registry's
    // Taken from nextIndex_ and never reused, so an output that is removed and announced again
    // gets a fresh slot in the track.
    std::size_t index = 0;   // in the track
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    ext_image_capture_source_v1* source = nullptr;
    ext_image_copy_capture_cursor_session_v1* cursor = nullptr;
    // The cursor image's session: sway starts telling of the cursor only once
    // it exists. No frame is asked of it.
    ext_image_copy_capture_session_v1* images = nullptr;
    // What the compositor told; the place is made from it on each change.
    int modeWidth = 0, modeHeight = 0;
    // Odd values are the 90 and 270 degree transforms, which swap the buffer's sides in Placed.
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    // Used only when xdg-output gave no positive logical size.
    std::int32_t scale = 1;
    int geometryX = 0, geometryY = 0;
    // Set by either xdg-output event; the logical rectangle counts only once its width and height
    // are positive as well.
    bool haveLogical = false;
    Point logicalPosition{};
    int logicalWidth = 0, logicalHeight = 0;
};

// Owns the Wayland connection and every object bound on it. Cursor events feed track_, and after a
// read that changed Serial, moved_ is called.
class Sessions final : public CursorSessions {
  public:
    // moved_ may be empty; Read checks it before calling.
    explicit Sessions(std::function<void()> moved) : moved_(std::move(moved)) {}

    // The notifier goes first, so no read runs during teardown. Per-output objects go before the
    // pointer and seat they were made from, the globals after them, and the display last, since
    // every object lives on it. Seats of version 5 or later are released rather than destroyed.
    ~Sessions() override {
        notifier_.reset();
        for (Output& o : outputs_) DropObjects(o);
        DropPointer();
        if (seat_)
            wl_seat_get_version(seat_) >= 5 ? wl_seat_release(seat_) : wl_seat_destroy(seat_);
        if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
        if (sources_) ext_output_image_capture_source_manager_v1_destroy(sources_);
        if (copy_) ext_image_copy_capture_manager_v1_destroy(copy_);
        if (registry_) wl_registry_destroy(registry_);
        if (display_) wl_display_disconnect(display_);
    }

    // On false, whyNot holds the reason, and Open discards the object; its destructor frees
    // whatever was bound.
    bool Start(std::string* whyNot) {
        display_ = wl_display_connect(nullptr);
        if (!display_) return Refuse(whyNot, "no Wayland compositor to connect to");
        registry_ = wl_display_get_registry(display_);
        // Each of the three roundtrips answers what the one before created: the globals, then the
        // seat's capabilities and the outputs' and xdg-outputs' events, then the events of
        // sessions started once the pointer came.
        wl_registry_add_listener(registry_, &kRegistry, this);
        // The globals, then what they say of themselves (the seat's pointer,
        // each output's mode and place).
        for (int i = 0; i < 3; ++i)
            if (wl_display_roundtrip(display_) < 0)
                return Refuse(whyNot, "the Wayland connection failed");
        if (!copy_ || !sources_)
            return Refuse(whyNot,
                          "the compositor offers no cursor sessions (ext-image-copy-capture-v1)");
        if (!seat_) return Refuse(whyNot, "the compositor offers no seat");
        if (!pointer_) return Refuse(whyNot, "the seat has no pointer");
        // Needs at least one output with a cursor session.
        if (!Working()) return Refuse(whyNot, "no output to follow the pointer on");
        // Sends requests queued by the last roundtrip's callbacks before waiting on the socket.
        wl_display_flush(display_);
        notifier_ =
            std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
        // The lambda holds this; notifier_ is reset first in the destructor and in Fail, so no
        // read arrives after it.
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
        return true;
    }

    // False after Fail, without a pointer, or when no output has a cursor session.
    bool Working() const override {
        if (failed_ || !pointer_) return false;
        return std::any_of(outputs_.begin(), outputs_.end(),
                           [](const Output& o) { return o.cursor != nullptr; });
    }

    // None until a position came, or while the chosen output has been dropped.
    std::optional<Point> Pointer(const std::vector<Rect>& streams) const override {
        const std::optional<CursorTrack::Pointer> p = track_.Newest();
        if (!p) return std::nullopt;
        const std::optional<OutputPlace> place = track_.Place(p->output);
        if (!place) return std::nullopt;
        return LayoutToStreams(*place, p->buffer, streams);
    }

    // A failure adds one, so Read's before-and-after comparison calls moved_ once when the
    // connection breaks.
    std::uint64_t Serial() const override { return track_.Serial() + (failed_ ? 1 : 0); }

  private:
    static bool Refuse(std::string* whyNot, const char* why) {
        if (whyNot) *whyNot = why;
        return false;
    }

    // The connection has something to read (or was closed).
    void Read() {
        const std::uint64_t before = Serial();
        // dispatch reads the socket and runs the listeners, which update track_; a negative result
        // from either call means the connection failed.
        if (wl_display_dispatch(display_) < 0 || wl_display_flush(display_) < 0) Fail();
        if (Serial() != before && moved_) moved_();
    }

    void Fail() {
        if (failed_) return;
        failed_ = true;
        notifier_.reset();  // a broken connection stays readable
    }

    // Each manager and the seat are bound once, the first announced; every wl_output gets its own
    // record. Versions are capped: xdg-output at 3, seat at 5, wl_output at 2.
    void Bind(wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
        auto is = [interface](const wl_interface& i) {
            return std::strcmp(interface, i.name) == 0;
        };
        if (is(ext_image_copy_capture_manager_v1_interface) && !copy_) {
            copy_ = static_cast<ext_image_copy_capture_manager_v1*>(
                wl_registry_bind(registry, name, &ext_image_copy_capture_manager_v1_interface, 1));
        } else if (is(ext_output_image_capture_source_manager_v1_interface) && !sources_) {
            sources_ = static_cast<ext_output_image_capture_source_manager_v1*>(wl_registry_bind(
                registry, name, &ext_output_image_capture_source_manager_v1_interface, 1));
        } else if (is(zxdg_output_manager_v1_interface) && !xdgOutputs_) {
            xdgOutputs_ = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
                registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
            // When the xdg-output manager comes after outputs, it starts following their places.
            for (Output& o : outputs_) FollowPlace(o);
        } else if (is(wl_seat_interface) && !seat_) {
            seat_ = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
            wl_seat_add_listener(seat_, &kSeat, this);
        } else if (is(wl_output_interface)) {
            // emplace_back into the list fixes the record's address before it becomes listener
            // data.
            Output& o = outputs_.emplace_back();
            o.owner = this;
            o.name = name;
            o.index = nextIndex_++;
            o.output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
            wl_output_add_listener(o.output, &kOutput, &o);
            FollowPlace(o);
            StartSession(o);
        }
    }

    // Only outputs are removed by name; other removed globals are ignored. The record is erased
    // only after its objects are destroyed, since they carry its address.
    void Unbind(std::uint32_t name) {
        for (auto it = outputs_.begin(); it != outputs_.end(); ++it)
            if (it->name == name) {
                track_.DropOutput(it->index);
                DropObjects(*it);
                outputs_.erase(it);
                return;
            }
    }

    // Needs both the manager and the wl_output; does nothing when already followed.
    void FollowPlace(Output& o) {
        if (o.xdg || !xdgOutputs_ || !o.output) return;
        o.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, o.output);
        zxdg_output_v1_add_listener(o.xdg, &kXdgOutput, &o);
    }

    // Needs the pointer, both managers and the wl_output; does nothing when a session exists. The
    // capture source for the output yields a cursor session for the pointer, and that yields the
    // image session.
    void StartSession(Output& o) {
        if (o.cursor || !pointer_ || !copy_ || !sources_ || !o.output) return;
        o.source = ext_output_image_capture_source_manager_v1_create_source(sources_, o.output);
        o.cursor = ext_image_copy_capture_manager_v1_create_pointer_cursor_session(copy_, o.source,
                                                                                   pointer_);
        ext_image_copy_capture_cursor_session_v1_add_listener(o.cursor, &kCursor, &o);
        o.images = ext_image_copy_capture_cursor_session_v1_get_capture_session(o.cursor);
        ext_image_copy_capture_session_v1_add_listener(o.images, &kImages, &o);
    }

    // The image session goes first, being made from the cursor session. Leave then marks the
    // output as not holding the pointer, so Choose may move elsewhere.
    void EndSession(Output& o) {
        if (o.images) ext_image_copy_capture_session_v1_destroy(o.images);
        o.images = nullptr;
        if (o.cursor) ext_image_copy_capture_cursor_session_v1_destroy(o.cursor);
        if (o.source) ext_image_capture_source_v1_destroy(o.source);
        o.cursor = nullptr, o.source = nullptr;
        track_.Leave(o.index);
    }

    void DropObjects(Output& o) {
        EndSession(o);
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        if (o.output) wl_output_destroy(o.output);  // version 2: no release request
        o.xdg = nullptr, o.output = nullptr;
    }

    // Repeated capability events with no change do nothing.
    void Capabilities(std::uint32_t caps) {
        const bool has = caps & WL_SEAT_CAPABILITY_POINTER;
        if (has && !pointer_) {
            pointer_ = wl_seat_get_pointer(seat_);
            for (Output& o : outputs_) StartSession(o);
        } else if (!has && pointer_) {
            // The sessions belong to the pointer that went; a new one starts anew.
            for (Output& o : outputs_) EndSession(o);
            DropPointer();
        }
    }

    void DropPointer() {
        if (!pointer_) return;
        // Release exists from version 3; older pointers are destroyed.
        if (wl_pointer_get_version(pointer_) >= 3)
            wl_pointer_release(pointer_);
        else
            wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
    }

    // The output's place in the layout and its buffer's size, from what it said.
    void Placed(Output& o) {
        // No place until a current mode of positive size came. Events arrive in any order, and
        // each re-runs this.
        if (o.modeWidth <= 0 || o.modeHeight <= 0) return;
        OutputPlace place;
        const bool turned = o.transform & 1;  // 90 and 270 degrees, flipped or not
        // Example: a 2560x1440 mode with transform 1 gives a 1440x2560 buffer.
        place.bufferWidth = turned ? o.modeHeight : o.modeWidth;
        place.bufferHeight = turned ? o.modeWidth : o.modeHeight;
        // The xdg-output rectangle is preferred. The fallback divides the buffer by the integer
        // scale: 2880x1800 at scale 2 at (0,0) gives 0..1440 by 0..900.
        if (o.haveLogical && o.logicalWidth > 0 && o.logicalHeight > 0) {
            place.logical = {o.logicalPosition.x, o.logicalPosition.y,
                             o.logicalPosition.x + o.logicalWidth,
                             o.logicalPosition.y + o.logicalHeight};
        } else {
            const int s = std::max(1, o.scale);
            place.logical = {o.geometryX, o.geometryY, o.geometryX + place.bufferWidth / s,
                             o.geometryY + place.bufferHeight / s};
        }
        track_.SetOutput(o.index, place);
    }

    // The compositor ended an output's session (the output went, or capture
    // failed there): the output is no longer followed.
    void Stopped(Output& o) {
        // After DropOutput, Place gives none for this index, so Pointer gives none while the
        // pointer was last seen here.
        EndSession(o);
        track_.DropOutput(o.index);
    }

    std::function<void()> moved_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    ext_output_image_capture_source_manager_v1* sources_ = nullptr;
    ext_image_copy_capture_manager_v1* copy_ = nullptr;
    std::list<Output> outputs_;  // stable addresses: each is its listeners' data
    // Only grows, so indices stay unique for the connection's life.
    std::size_t nextIndex_ = 0;
    CursorTrack track_;
    // Set once by Fail and never cleared.
    bool failed_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;

    // The listeners, last: their bodies use the members above.
    static Sessions* Of(void* data) { return static_cast<Sessions*>(data); }
    static Output& OutputOf(void* data) { return *static_cast<Output*>(data); }

    // The registry's user data is the Sessions itself.
    static constexpr wl_registry_listener kRegistry = {
        .global = [](void* data, wl_registry* r, std::uint32_t name, const char* interface,
                     std::uint32_t version) { Of(data)->Bind(r, name, interface, version); },
        .global_remove = [](void* data, wl_registry*,
                            std::uint32_t name) { Of(data)->Unbind(name); },
    };

    static constexpr wl_seat_listener kSeat = {
        .capabilities = [](void* data, wl_seat*,
                           std::uint32_t caps) { Of(data)->Capabilities(caps); },
        .name = [](void*, wl_seat*, const char*) {},
    };

    // Each event stores its values and re-places the output at once, so done is not needed.
    static constexpr wl_output_listener kOutput = {
        .geometry =
            [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
               std::int32_t, const char*, const char*, std::int32_t transform) {
                Output& o = OutputOf(data);
                o.geometryX = x, o.geometryY = y, o.transform = transform;
                o.owner->Placed(o);
            },
        .mode =
            [](void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h,
               std::int32_t) {
                // Only the current mode gives the buffer's size.
                if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
                Output& o = OutputOf(data);
                o.modeWidth = w, o.modeHeight = h;
                o.owner->Placed(o);
            },
        .done = [](void*, wl_output*) {},
        .scale =
            [](void* data, wl_output*, std::int32_t factor) {
                Output& o = OutputOf(data);
                o.scale = factor;
                o.owner->Placed(o);
            },
        .name = nullptr,         // version 4, not bound
        .description = nullptr,  // version 4, not bound
    };

    static constexpr zxdg_output_v1_listener kXdgOutput = {
        .logical_position =
            [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
                Output& o = OutputOf(data);
                o.haveLogical = true;
                o.logicalPosition = {x, y};
                o.owner->Placed(o);
            },
        .logical_size =
            [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
                Output& o = OutputOf(data);
                o.haveLogical = true;
                o.logicalWidth = w, o.logicalHeight = h;
                o.owner->Placed(o);
            },
        .done = [](void*, zxdg_output_v1*) {},
        .name = [](void*, zxdg_output_v1*, const char*) {},
        .description = [](void*, zxdg_output_v1*, const char*) {},
    };

    // Only stopped matters: the rest describe frames that are never requested.
    static constexpr ext_image_copy_capture_session_v1_listener kImages = {
        .buffer_size = [](void*, ext_image_copy_capture_session_v1*, std::uint32_t,
                          std::uint32_t) {},
        .shm_format = [](void*, ext_image_copy_capture_session_v1*, std::uint32_t) {},
        .dmabuf_device = [](void*, ext_image_copy_capture_session_v1*, wl_array*) {},
        .dmabuf_format = [](void*, ext_image_copy_capture_session_v1*, std::uint32_t, wl_array*) {},
        .done = [](void*, ext_image_copy_capture_session_v1*) {},
        .stopped =
            [](void* data, ext_image_copy_capture_session_v1*) {
                Output& o = OutputOf(data);
                o.owner->Stopped(o);
            },
    };

    // Forwards each event to track_ under the output's index.
    static constexpr ext_image_copy_capture_cursor_session_v1_listener kCursor = {
        .enter =
            [](void* data, ext_image_copy_capture_cursor_session_v1*) {
                Output& o = OutputOf(data);
                o.owner->track_.Enter(o.index);
            },
        .leave =
            [](void* data, ext_image_copy_capture_cursor_session_v1*) {
                Output& o = OutputOf(data);
                o.owner->track_.Leave(o.index);
            },
        .position =
            [](void* data, ext_image_copy_capture_cursor_session_v1*, std::int32_t x,
               std::int32_t y) {
                Output& o = OutputOf(data);
                o.owner->track_.Position(o.index, x, y);
            },
        .hotspot =
            [](void* data, ext_image_copy_capture_cursor_session_v1*, std::int32_t x,
               std::int32_t y) {
                Output& o = OutputOf(data);
                o.owner->track_.Hotspot(o.index, x, y);
            },
    };
};

}  // namespace

// The sessions only when Start succeeds; otherwise null, with the reason in whyNot, and the partly
// built object is destroyed.
std::unique_ptr<CursorSessions> CursorSessions::Open(std::function<void()> moved,
                                                     std::string* whyNot) {
    auto sessions = std::make_unique<Sessions>(std::move(moved));
    if (!sessions->Start(whyNot)) return nullptr;
    return sessions;
}

}  // namespace vistrel
