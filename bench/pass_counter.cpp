// Loaded into the magnifier with LD_PRELOAD, counts its reads of the screen (one
// a pass that shows new pixels) into an 8-byte file named by VISTREL_PASS_COUNT,
// which a benchmark reads before and after its measurement:
//   LD_PRELOAD=build/bench/libpass_counter.so VISTREL_PASS_COUNT=/tmp/n tavorix
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t>* Counter() {
    static std::atomic<std::uint64_t>* const counter = []() -> std::atomic<std::uint64_t>* {
        const char* path = std::getenv("VISTREL_PASS_COUNT");
        if (!path) return nullptr;
        const int fd = open(path, O_RDWR | O_CREAT, 0600);
        if (fd < 0) return nullptr;
        void* shared =
            ftruncate(fd, sizeof(std::uint64_t)) == 0
                ? mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                : MAP_FAILED;
        close(fd);
        return shared == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint64_t>*>(shared);
    }();
    return counter;
}

void Count() {
    if (std::atomic<std::uint64_t>* c = Counter()) c->fetch_add(1, std::memory_order_relaxed);
}

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

Bool XShmGetImage(Display* d, Drawable w, XImage* image, int x, int y, unsigned long planes) {
    using Fn = Bool (*)(Display*, Drawable, XImage*, int, int, unsigned long);
    static const Fn real = Real<Fn>("XShmGetImage");
    Count();
    return real(d, w, image, x, y, planes);
}

XImage* XGetImage(Display* d, Drawable w, int x, int y, unsigned width, unsigned height,
                  unsigned long planes, int format) {
    using Fn = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    static const Fn real = Real<Fn>("XGetImage");
    Count();
    return real(d, w, x, y, width, height, planes, format);
}

}  // extern "C"
