// The PipeWire side of screen casting: one connection (its own thread) on the
// descriptor the portal hands over, and one video stream per monitor, each
// keeping its newest frame and the pointer position its cursor metadata gives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;

namespace vistrel {

// A frame as the stream gave it, copied out of the stream's buffer.
struct VideoFrame {
    enum class Layout { BGRx, RGBx };  // 4 bytes a pixel; alpha, where sent, is ignored
    int width = 0;
    int height = 0;
    int stride = 0;
    Layout layout = Layout::BGRx;
    std::vector<std::uint8_t> pixels;
};

class PipeWireConnection {
  public:
    // Takes over `fd` (closed here on failure too); null when PipeWire refuses it.
    static std::unique_ptr<PipeWireConnection> Open(int fd, std::string* whyNot);
    ~PipeWireConnection();
    PipeWireConnection(const PipeWireConnection&) = delete;
    PipeWireConnection& operator=(const PipeWireConnection&) = delete;

    pw_thread_loop* Loop() const { return loop_; }
    pw_core* Core() const { return core_; }
    // The server closed the connection or reported a fatal error.
    bool Broken() const;

    // What the connection's thread has heard from the server.
    struct Listener;
    Listener& Listeners() const { return *listener_; }

  private:
    PipeWireConnection() = default;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    std::unique_ptr<Listener> listener_;
};

class PipeWireStream {
  public:
    // What the stream has delivered so far.
    struct Latest {
        std::shared_ptr<const VideoFrame> frame;  // null until the first frame
        bool cursorKnown = false;        // a valid cursor position has come (and not gone since)
        int cursorX = 0, cursorY = 0;    // in frame pixels
        std::uint64_t cursorSerial = 0;  // grows with every valid cursor update
        bool cursorMeta = false;         // buffers carry cursor metadata at all
        bool stopped = false;            // the stream ended or failed
        std::uint64_t frames = 0;        // frames taken so far
        std::uint64_t cursorOnly = 0;    // buffers that carried only the cursor
    };

    // Connects to `node` on `connection`; the connection must outlive the stream.
    // `delivered`, where given, is called on the connection's thread after each
    // batch of buffers taken and when the stream's state changes.
    PipeWireStream(PipeWireConnection& connection, std::uint32_t node,
                   std::function<void()> delivered = {});
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    bool Created() const { return stream_ != nullptr; }
    Latest Newest() const;

    struct Impl;

  private:
    PipeWireConnection& connection_;
    pw_stream* stream_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

// A serial shared by every stream, so that the newest cursor update across
// monitors can be told apart.
std::uint64_t NextCursorSerial();

}  // namespace vistrel
