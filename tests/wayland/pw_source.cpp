// A PipeWire video source for the tests: one monitor of a made-up desktop,
// showing the test pattern at its desktop position, with the pointer as cursor
// metadata (--cursor). With --held it sends no picture until told to (a desktop
// that shares and then stays silent). It prints "node ID" once the node exists,
// then obeys lines on its standard input:
//   move X Y      the pointer is at desktop position (X, Y): a cursor-only buffer
//   format NAME   offer only that pixel format (BGRx, BGRA, RGBx, RGBA) from now on
//   stop          disconnect the stream (and go on running)
//   show          send pictures from now on (after --held)
// It ends when its standard input closes.
//
// It drives its own graph: while streaming it triggers a cycle on every tick
// of its clock (pw_stream_trigger_process), and a cycle carries a buffer only
// when there is something new to send. A consumer takes a buffer only in a
// cycle that reaches it, and on a busy machine a cycle right after the link
// is made may not: the consumer's node starts running a little after the
// source's. A source that triggered one cycle for each picture or move would
// leave that buffer in the link until the next picture or move, which may
// never come; here the next ticks hand it over. Nothing is sent before the
// stream is streaming: the server ignores a cycle triggered while the link
// is still being made.
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/debug/types.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/pattern.h"

namespace {

struct Source {
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    spa_hook hook{};
    int originX = 0, originY = 0, width = 0, height = 0;
    bool cursor = false;
    bool held = false;  // no picture until "show"
    spa_video_format offered = SPA_VIDEO_FORMAT_BGRx;
    spa_video_info_raw format{};
    bool negotiated = false;
    bool streaming = false;  // linked and started: the server runs the cycles it triggers
    bool printed = false;
    bool frameDue = true;              // the next buffer carries a picture
    bool cursorDue = false;            // a cursor-only buffer is wanted
    int pointerX = -1, pointerY = -1;  // desktop position; -1: not moved yet
    std::string input;
};

constexpr int kCursorSize = 64;
constexpr int CursorMetaSize(int w, int h) {
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + w * h * 4;
}

const spa_pod* FormatParam(spa_pod_builder* b, const Source& s) {
    const spa_rectangle size{static_cast<std::uint32_t>(s.width),
                             static_cast<std::uint32_t>(s.height)};
    const spa_fraction rate{0, 1};
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(s.offered),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_Fraction(&rate)));
}

void Paint(const Source& s, std::uint8_t* out, int stride) {
    const bool rgb =
        s.format.format == SPA_VIDEO_FORMAT_RGBx || s.format.format == SPA_VIDEO_FORMAT_RGBA;
    for (int y = 0; y < s.height; ++y) {
        std::uint8_t* p = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < s.width; ++x, p += 4) {
            const std::uint32_t c = vistrel::testing::PatternRgb(s.originX + x, s.originY + y);
            const std::uint8_t r = c >> 16, g = (c >> 8) & 0xff, b = c & 0xff;
            p[0] = rgb ? r : b, p[1] = g, p[2] = rgb ? b : r, p[3] = 0xff;
        }
    }
}

void OnProcess(void* data) {
    auto* s = static_cast<Source*>(data);
    if (!s->negotiated || !s->streaming || (!s->frameDue && !s->cursorDue)) return;
    if (s->held && !s->cursorDue) return;
    pw_buffer* b = pw_stream_dequeue_buffer(s->stream);
    if (!b) return;
    spa_buffer* buf = b->buffer;
    spa_data& d = buf->datas[0];
    const int stride = s->width * 4;
    if (s->frameDue && !s->held && d.data) {
        Paint(*s, static_cast<std::uint8_t*>(d.data), stride);
        d.chunk->offset = 0;
        d.chunk->stride = stride;
        d.chunk->size = static_cast<std::uint32_t>(stride * s->height);
        d.chunk->flags = SPA_CHUNK_FLAG_NONE;
        s->frameDue = false;
    } else {
        // Only the pointer moved: a buffer without picture, as compositors send.
        d.chunk->offset = 0;
        d.chunk->stride = stride;
        d.chunk->size = 0;
        d.chunk->flags = SPA_CHUNK_FLAG_CORRUPTED;
    }
    s->cursorDue = false;
    if (auto* c = static_cast<spa_meta_cursor*>(
            spa_buffer_find_meta_data(buf, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
        const int x = s->pointerX - s->originX, y = s->pointerY - s->originY;
        const bool here = s->pointerX >= 0 && x >= 0 && y >= 0 && x < s->width && y < s->height;
        c->id = here ? 1 : 0;
        c->flags = 0;
        c->position.x = x;
        c->position.y = y;
        c->hotspot.x = c->hotspot.y = 0;
        c->bitmap_offset = 0;  // no image: the pointer alone
    }
    pw_stream_queue_buffer(s->stream, b);
}

void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* s = static_cast<Source*>(data);
    if (!param || id != SPA_PARAM_Format) return;
    if (spa_format_video_raw_parse(param, &s->format) < 0) return;
    s->negotiated = true;
    s->frameDue = true;
    std::fprintf(stderr, "pw_source: format %s %ux%u\n",
                 spa_debug_type_find_short_name(spa_type_video_format, s->format.format),
                 s->format.size.width, s->format.size.height);
    std::uint8_t storage[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    const int stride = s->width * 4;
    const spa_pod* params[3];
    int count = 0;
    params[count++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * s->height), SPA_PARAM_BUFFERS_stride,
        SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
    params[count++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
        SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    if (s->cursor)
        params[count++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
            SPA_POD_Int(CursorMetaSize(kCursorSize, kCursorSize))));
    pw_stream_update_params(s->stream, params, static_cast<std::uint32_t>(count));
}

void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* s = static_cast<Source*>(data);
    if (!s->printed && state == PW_STREAM_STATE_PAUSED) {
        std::printf("node %u\n", pw_stream_get_node_id(s->stream));
        std::fflush(stdout);
        s->printed = true;
    }
    s->streaming = state == PW_STREAM_STATE_STREAMING;
    if (s->streaming) s->frameDue = true;
}

const pw_stream_events kEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = OnStateChanged;
    e.param_changed = OnParamChanged;
    e.process = OnProcess;
    return e;
}();

void Command(Source& s, const std::string& line) {
    int x = 0, y = 0;
    char name[16] = {};
    if (std::sscanf(line.c_str(), "move %d %d", &x, &y) == 2) {
        s.pointerX = x, s.pointerY = y;
        s.cursorDue = true;
    } else if (std::sscanf(line.c_str(), "format %15s", name) == 1) {
        const std::string f = name;
        s.offered = f == "RGBx"   ? SPA_VIDEO_FORMAT_RGBx
                    : f == "RGBA" ? SPA_VIDEO_FORMAT_RGBA
                    : f == "BGRA" ? SPA_VIDEO_FORMAT_BGRA
                                  : SPA_VIDEO_FORMAT_BGRx;
        std::uint8_t storage[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
        const spa_pod* params[] = {FormatParam(&b, s)};
        pw_stream_update_params(s.stream, params, 1);
    } else if (line == "stop") {
        pw_stream_disconnect(s.stream);
    } else if (line == "show") {
        s.held = false;
        s.frameDue = true;
    }
}

void OnInput(void* data, int fd, std::uint32_t) {
    auto* s = static_cast<Source*>(data);
    char chunk[256];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) {
        pw_main_loop_quit(s->loop);
        return;
    }
    s->input.append(chunk, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = s->input.find('\n')) != std::string::npos) {
        Command(*s, s->input.substr(0, end));
        s->input.erase(0, end + 1);
    }
}

// The clock: one cycle a tick, with or without a new buffer.
void OnTimer(void* data, std::uint64_t) {
    auto* s = static_cast<Source*>(data);
    if (s->negotiated && s->streaming) pw_stream_trigger_process(s->stream);
}

}  // namespace

int main(int argc, char** argv) {
    Source s;
    s.width = 1280, s.height = 1024;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--origin" && i + 1 < argc)
            std::sscanf(argv[++i], "%d,%d", &s.originX, &s.originY);
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &s.width, &s.height);
        else if (a == "--cursor")
            s.cursor = true;
        else if (a == "--held")
            s.held = true;
    }
    pw_init(&argc, &argv);
    s.loop = pw_main_loop_new(nullptr);
    pw_loop* loop = pw_main_loop_get_loop(s.loop);
    s.stream = pw_stream_new_simple(
        loop, "vistrel-test-monitor",
        pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                          PW_KEY_MEDIA_CATEGORY, "Source", nullptr),
        &kEvents, &s);
    std::uint8_t storage[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    const spa_pod* params[] = {FormatParam(&b, s)};
    pw_stream_connect(
        s.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params,
        1);
    pw_loop_add_io(loop, STDIN_FILENO, SPA_IO_IN | SPA_IO_HUP, false, OnInput, &s);
    spa_source* timer = pw_loop_add_timer(loop, OnTimer, &s);
    timespec interval{0, 20 * 1000 * 1000};
    pw_loop_update_timer(loop, timer, &interval, &interval, false);
    pw_main_loop_run(s.loop);
    pw_stream_destroy(s.stream);
    pw_main_loop_destroy(s.loop);
    pw_deinit();
    return 0;
}
