// PipeWire video streams for the screen-cast backend. The stream's callbacks run
// on the connection's own thread; what they take is handed to the GUI thread
// under a mutex, as a whole frame that is never written again once published.
#include "platform/screen/portal/pipewire_stream.h"

#include <linux/dma-buf.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

namespace vistrel {

// Room for the largest cursor image a compositor offers (mutter: 384 x 384). A
// consumer that allows less gets no cursor metadata at all.
constexpr int CursorMetaSize(int w, int h) {
    // The metadata holds a spa_meta_cursor, then a spa_meta_bitmap, then the image at 4 bytes a
    // pixel. For 384 x 384 that is 589,824 bytes of pixels plus the two structs.
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + w * h * 4;
}

// There is one counter for the whole process, shared by every stream. It is atomic because streams
// call it on the connection's thread. It is pre-incremented, so the first serial is 1 and the
// default 0 in Latest never beats a real update.
std::uint64_t NextCursorSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// ---- the connection ----

struct PipeWireConnection::Listener {
    spa_hook coreHook{};
    spa_hook registryHook{};
    pw_registry* registry = nullptr;
    // Set on the PipeWire thread by OnCoreError and read by Broken from any thread, hence atomic.
    std::atomic<bool> broken{false};
    std::mutex mutex;
    // Ids of every global the registry reported gone, guarded by `mutex`. The set only grows, and
    // NodeRemoved looks a stream's node up in it.
    std::set<std::uint32_t> removed;
};

namespace {

// Runs on the connection's thread. Any other error id and result is ignored here, and a stream's
// own failure reaches it through OnStateChanged instead.
void OnCoreError(void* data, std::uint32_t id, int, int res, const char*) {
    auto* l = static_cast<PipeWireConnection::Listener*>(data);
    // Errors on the core itself (id 0) end the connection; EPIPE: the server left.
    if (id == PW_ID_CORE || res == -EPIPE) l->broken = true;
}

// Records every removed global, not only video nodes, so each stream checks its own node id
// against the set.
void OnGlobalRemove(void* data, std::uint32_t id) {
    auto* l = static_cast<PipeWireConnection::Listener*>(data);
    std::lock_guard<std::mutex> lock(l->mutex);
    l->removed.insert(id);
}

// Only the error handler is set; the other members stay null.
const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = OnCoreError;
    return e;
}();

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global_remove = OnGlobalRemove;
    return e;
}();

}  // namespace

// The order is: make the thread loop, make a context on it, start its thread, then connect. On
// each null return the partly built connection is torn down by the destructor. The fd is closed
// here only on the failures before pw_context_connect_fd takes it.
std::unique_ptr<PipeWireConnection> PipeWireConnection::Open(int fd, std::string* whyNot) {
    pw_init(nullptr, nullptr);
    std::unique_ptr<PipeWireConnection> c(new PipeWireConnection);
    c->listener_ = std::make_unique<Listener>();
    c->loop_ = pw_thread_loop_new("vistrel-cast", nullptr);
    if (!c->loop_) {
        close(fd);
        if (whyNot) *whyNot = "cannot make PipeWire's thread";
        return nullptr;
    }
    c->context_ = pw_context_new(pw_thread_loop_get_loop(c->loop_), nullptr, 0);
    if (!c->context_ || pw_thread_loop_start(c->loop_) < 0) {
        close(fd);
        if (whyNot) *whyNot = "cannot start PipeWire";
        return nullptr;
    }
    // The loop's thread already runs, so the listeners are attached under its lock, before any
    // event from the new core can be dispatched.
    pw_thread_loop_lock(c->loop_);
    c->core_ = pw_context_connect_fd(c->context_, fd, nullptr, 0);  // owns fd from here
    if (c->core_) {
        pw_core_add_listener(c->core_, &c->listener_->coreHook, &kCoreEvents, c->listener_.get());
        // Without a registry, node removals are never heard, and Newest then relies on Broken and
        // the stream's state.
        c->listener_->registry = pw_core_get_registry(c->core_, PW_VERSION_REGISTRY, 0);
        if (c->listener_->registry)
            pw_registry_add_listener(c->listener_->registry, &c->listener_->registryHook,
                                     &kRegistryEvents, c->listener_.get());
    }
    pw_thread_loop_unlock(c->loop_);
    if (!c->core_) {
        if (whyNot) *whyNot = "PipeWire refused the screen-cast connection";
        return nullptr;
    }
    return c;
}

// The thread is stopped first so no callback touches the listener while its hooks go. Teardown
// runs registry, then core, then context, then loop, each before what it was made from. Streams
// must already be gone.
PipeWireConnection::~PipeWireConnection() {
    if (loop_) pw_thread_loop_stop(loop_);  // no callbacks run past this point
    if (listener_ && listener_->registry) {
        spa_hook_remove(&listener_->registryHook);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(listener_->registry));
    }
    if (core_) {
        spa_hook_remove(&listener_->coreHook);
        pw_core_disconnect(core_);
    }
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
}

bool PipeWireConnection::Broken() const {
    return listener_->broken;
}

static bool NodeRemoved(PipeWireConnection::Listener& l, std::uint32_t node) {
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.removed.count(node) > 0;
}

// ---- the stream ----

struct PipeWireStream::Impl {
    // Set once in the constructor. Take and OnProcess use it on the connection's thread.
    pw_stream* stream = nullptr;
    std::uint32_t node = 0;
    spa_hook hook{};
    // The format fields are written by OnParamChanged and read by Take, both on the connection's
    // thread, so they are not under `mutex`.
    spa_video_info_raw format{};
    bool hasFormat = false;
    bool dmabuf = false;
    mutable std::mutex mutex;
    Latest latest;                      // guarded by mutex
    // Reused by Take only when no one else holds it, so the pixel vector's allocation carries over
    // between frames.
    std::shared_ptr<VideoFrame> spare;  // the frame before the newest, for reuse
    std::function<void()> delivered;    // told of new buffers and states

    void Take(spa_buffer* buffer);
    bool CopyFrame(const spa_data& d, VideoFrame& out) const;
};

namespace {

// Builds one EnumFormat object for a pixel format. The preferred size is 1920 x 1080 within
// 1..16384, and the preferred rate is 30 within 0..1000.
const spa_pod* BuildFormat(spa_pod_builder* b, spa_video_format format, bool linear) {
    spa_pod_frame object;
    spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                        SPA_FORMAT_VIDEO_format, SPA_POD_Id(format), 0);
    if (linear) {
        // DMA-BUF only with the linear layout, which can be read through a mapping.
        spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_modifier,
                             SPA_POD_PROP_FLAG_MANDATORY | SPA_POD_PROP_FLAG_DONT_FIXATE);
        spa_pod_frame choice;
        // An enum choice lists its default first and then the alternatives, so 0 appears twice: as
        // the default and as the only option.
        spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Enum, 0);
        spa_pod_builder_long(b, 0);  // DRM_FORMAT_MOD_LINEAR, the default
        spa_pod_builder_long(b, 0);
        spa_pod_builder_pop(b, &choice);
    }
    const spa_rectangle size{1920, 1080}, minSize{1, 1}, maxSize{16384, 16384};
    const spa_fraction rate{30, 1}, minRate{0, 1}, maxRate{1000, 1};
    spa_pod_builder_add(
        b, SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate), 0);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(b, &object));
}

// ERROR or UNCONNECTED marks the stream stopped; nothing here clears it again. `delivered` is
// called for every state change, so the GUI looks again either way.
void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* impl = static_cast<PipeWireStream::Impl*>(data);
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->latest.stopped = true;
    }
    if (impl->delivered) impl->delivered();
}

// Anything but a raw video Format is ignored. A Format carrying a modifier means DMA-BUF was
// negotiated, so only DmaBuf buffers are asked for; otherwise MemFd or MemPtr.
void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* impl = static_cast<PipeWireStream::Impl*>(data);
    if (!param || id != SPA_PARAM_Format) return;
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    impl->format = info;
    impl->hasFormat = true;
    impl->dmabuf = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_modifier) != nullptr;

    std::uint8_t storage[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    const int dataTypes =
        impl->dmabuf ? 1 << SPA_DATA_DmaBuf : (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr);
    const spa_pod* params[3];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(dataTypes)));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
        SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    // The cursor metadata prefers the full 384 x 384 size but accepts down to 1 x 1, so a producer
    // offering less still attaches it.
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(384, 384), CursorMetaSize(1, 1),
                                 CursorMetaSize(384, 384))));
    pw_stream_update_params(impl->stream, params, 3);
}

// Each buffer is queued back right after Take has copied it, so the producer gets it back at once.
// `delivered` runs once per batch, not once per buffer.
void OnProcess(void* data) {
    auto* impl = static_cast<PipeWireStream::Impl*>(data);
    // Every buffer in order: an older one may carry a frame that a newer
    // cursor-only buffer does not.
    bool any = false;
    while (pw_buffer* b = pw_stream_dequeue_buffer(impl->stream)) {
        impl->Take(b->buffer);
        pw_stream_queue_buffer(impl->stream, b);
        any = true;
    }
    if (any && impl->delivered) impl->delivered();
}

const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = OnStateChanged;
    e.param_changed = OnParamChanged;
    e.process = OnProcess;
    return e;
}();

}  // namespace

// Runs on the connection's thread. The pixels are copied outside the lock, so Newest is not held
// up during the copy.
void PipeWireStream::Impl::Take(spa_buffer* buffer) {
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));

    // A buffer without picture (size 0, or marked corrupted) may still move the cursor.
    bool picture = hasFormat && buffer->n_datas > 0 && buffer->datas[0].chunk &&
                   buffer->datas[0].chunk->size > 0 &&
                   !(buffer->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) &&
                   !(header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED));
    std::shared_ptr<VideoFrame> frame;
    if (picture) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A use count of 1 means no Latest copy or Monitor still shares the frame. Reusing one
            // still held would rewrite a frame already handed out, so such a frame is dropped and
            // a new one made.
            if (spare && spare.use_count() == 1) frame = std::move(spare);
            spare.reset();
        }
        if (!frame) frame = std::make_shared<VideoFrame>();
        // If the layout or the bounds are refused, the copied frame is discarded, and the buffer
        // counts as cursor-only.
        picture = CopyFrame(buffer->datas[0], *frame);
    }

    std::lock_guard<std::mutex> lock(mutex);
    // Cursor metadata whose position is invalid clears cursorKnown but leaves the last coordinates
    // in place.
    if (cursor) {
        latest.cursorMeta = true;
        if (spa_meta_cursor_is_valid(cursor)) {
            latest.cursorKnown = true;
            latest.cursorX = cursor->position.x;
            latest.cursorY = cursor->position.y;
            latest.cursorSerial = NextCursorSerial();
        } else {
            latest.cursorKnown = false;  // not on this monitor, or not moved yet
        }
    }
    if (picture) {
        // The previous newest becomes the spare. The const is cast away only for Take's reuse, and
        // that reuse happens only after the use-count check.
        spare = std::const_pointer_cast<VideoFrame>(latest.frame);
        latest.frame = std::move(frame);
        ++latest.frames;
    } else {
        ++latest.cursorOnly;
    }
}

// The alpha formats map onto the x layouts, and any other format is refused. A stride of 0 means
// rows are tight at w * 4 bytes.
bool PipeWireStream::Impl::CopyFrame(const spa_data& d, VideoFrame& out) const {
    const int w = static_cast<int>(format.size.width);
    const int h = static_cast<int>(format.size.height);
    if (w <= 0 || h <= 0) return false;
    switch (format.format) {
        case SPA_VIDEO_FORMAT_BGRx:
        case SPA_VIDEO_FORMAT_BGRA:
            out.layout = VideoFrame::Layout::BGRx;
            break;
        case SPA_VIDEO_FORMAT_RGBx:
        case SPA_VIDEO_FORMAT_RGBA:
            out.layout = VideoFrame::Layout::RGBx;
            break;
        default:
            return false;
    }
    const std::int64_t stride = d.chunk->stride > 0 ? d.chunk->stride : std::int64_t{w} * 4;
    if (stride < std::int64_t{w} * 4) return false;
    // The chunk's offset is reduced modulo maxsize, with a maxsize of 0 counted as 1 so nothing is
    // divided by zero.
    const std::uint64_t offset = d.chunk->offset % std::max<std::uint32_t>(d.maxsize, 1);
    // The rows must lie within the buffer the producer shared.
    if (offset + static_cast<std::uint64_t>(stride) * (h - 1) + std::uint64_t{4} * w > d.maxsize)
        return false;

    const std::uint8_t* base = nullptr;
    void* mapped = MAP_FAILED;
    std::size_t mappedSize = 0;
    // A DMA-BUF is mapped from file offset 0 up to mapoffset + maxsize. The read is bracketed by
    // SYNC_START and SYNC_END so the CPU sees the buffer's contents. Other types use the pointer
    // that MAP_BUFFERS provides.
    if (d.type == SPA_DATA_DmaBuf) {
        mappedSize = d.maxsize + d.mapoffset;
        mapped = mmap(nullptr, mappedSize, PROT_READ, MAP_SHARED, static_cast<int>(d.fd), 0);
        if (mapped == MAP_FAILED) return false;
        dma_buf_sync sync{DMA_BUF_SYNC_START | DMA_BUF_SYNC_READ};
        ioctl(static_cast<int>(d.fd), DMA_BUF_IOCTL_SYNC, &sync);
        base = static_cast<const std::uint8_t*>(mapped) + d.mapoffset;
    } else {
        base = static_cast<const std::uint8_t*>(d.data);
    }
    if (!base) return false;

    out.width = w;
    out.height = h;
    // The output is always tight at w * 4 bytes whatever the source stride, so rows are copied one
    // at a time. A reused vector keeps its capacity.
    out.stride = w * 4;
    out.pixels.resize(static_cast<std::size_t>(out.stride) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.stride,
                    base + offset + static_cast<std::size_t>(stride) * y,
                    static_cast<std::size_t>(out.stride));

    if (mapped != MAP_FAILED) {
        dma_buf_sync sync{DMA_BUF_SYNC_END | DMA_BUF_SYNC_READ};
        ioctl(static_cast<int>(d.fd), DMA_BUF_IOCTL_SYNC, &sync);
        munmap(mapped, mappedSize);
    }
    return true;
}

PipeWireStream::PipeWireStream(PipeWireConnection& connection, std::uint32_t node,
                               std::function<void()> delivered)
    : connection_(connection), impl_(std::make_unique<Impl>()) {
    impl_->node = node;
    impl_->delivered = std::move(delivered);
    // The listener is attached before connecting, under the loop lock, so no callback can reach
    // `impl_` before its fields are set.
    pw_thread_loop_lock(connection_.Loop());
    stream_ = pw_stream_new(connection_.Core(), "vistrel-screen",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                              "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (stream_) {
        impl_->stream = stream_;
        pw_stream_add_listener(stream_, &impl_->hook, &kStreamEvents, impl_.get());
        std::uint8_t storage[4096];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
        const spa_video_format formats[] = {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                            SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA};
        const spa_pod* params[8];
        int count = 0;
        // This gives eight formats in order of preference: the four pixel formats with the linear
        // DMA-BUF modifier, then the same four without it.
        for (bool linear : {true, false})
            for (spa_video_format f : formats) params[count++] = BuildFormat(&b, f, linear);
        const int result = pw_stream_connect(
            stream_, PW_DIRECTION_INPUT, node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            params, static_cast<std::uint32_t>(count));
        // A failed connect marks the stream stopped at once. A null stream_ leaves Created false,
        // and Newest reports it stopped.
        if (result < 0) {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            impl_->latest.stopped = true;
        }
    }
    pw_thread_loop_unlock(connection_.Loop());
}

// The hook is removed under the lock before the stream goes, so no callback runs against `impl_`,
// which is freed after the unlock as a member.
PipeWireStream::~PipeWireStream() {
    if (!stream_) return;
    pw_thread_loop_lock(connection_.Loop());
    spa_hook_remove(&impl_->hook);
    pw_stream_disconnect(stream_);
    pw_stream_destroy(stream_);
    pw_thread_loop_unlock(connection_.Loop());
}

// The callbacks' record is copied under the mutex. Stops they do not record are then added: no
// stream, a broken connection, or the node removed from the registry. The copy's frame pointer
// shares ownership, which keeps Take from reusing that frame.
PipeWireStream::Latest PipeWireStream::Newest() const {
    Latest copy;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        copy = impl_->latest;
    }
    if (!stream_ || connection_.Broken() || NodeRemoved(connection_.Listeners(), impl_->node))
        copy.stopped = true;
    return copy;
}

}  // namespace vistrel
