// xdg-foreign on Qt's own Wayland connection, through a queue of our own so
// that Qt's event dispatch never sees our objects. Version 1 of the protocol
// first: GNOME's portal (GTK 4) imports handles of version 1 only; version 2
// where the compositor offers no other.
#include "platform/screen/portal/portal_wayland_parent.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#include <xdg-foreign-unstable-v1-client-protocol.h>
#include <xdg-foreign-unstable-v2-client-protocol.h>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <cstring>

namespace vistrel {
namespace {

struct Exporters {
    zxdg_exporter_v1* v1 = nullptr;
    zxdg_exporter_v2* v2 = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* e = static_cast<Exporters*>(data);
    if (std::strcmp(interface, zxdg_exporter_v1_interface.name) == 0)
        e->v1 = static_cast<zxdg_exporter_v1*>(
            wl_registry_bind(registry, name, &zxdg_exporter_v1_interface, 1));
    else if (std::strcmp(interface, zxdg_exporter_v2_interface.name) == 0)
        e->v2 = static_cast<zxdg_exporter_v2*>(
            wl_registry_bind(registry, name, &zxdg_exporter_v2_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

void OnHandleV1(void* data, zxdg_exported_v1*, const char* handle) {
    *static_cast<std::string*>(data) = handle;
}
void OnHandleV2(void* data, zxdg_exported_v2*, const char* handle) {
    *static_cast<std::string*>(data) = handle;
}
const zxdg_exported_v1_listener kExportedV1 = {OnHandleV1};
const zxdg_exported_v2_listener kExportedV2 = {OnHandleV2};

// The one window exported so far, and its handle: a handle lasts as long as its
// object, so the object stays until another window is exported.
struct Export {
    QPointer<QWindow> window;
    wl_surface* surface = nullptr;
    zxdg_exported_v1* v1 = nullptr;
    zxdg_exported_v2* v2 = nullptr;
    std::string handle;
    void Drop() {
        if (v1) zxdg_exported_v1_destroy(v1);
        if (v2) zxdg_exported_v2_destroy(v2);
        v1 = nullptr, v2 = nullptr;
        handle.clear();
    }
};

}  // namespace

std::string ExportWaylandParent(QWindow* window) {
    static Export current;
    static wl_event_queue* queue = nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!window || !native) return {};
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (!display || !surface) return {};
    if (current.window == window && current.surface == surface && !current.handle.empty())
        return "wayland:" + current.handle;
    current.Drop();

    if (!queue) queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    Exporters exporters;
    wl_registry_add_listener(registry, &kRegistry, &exporters);
    wl_display_roundtrip_queue(display, queue);
    if (exporters.v1) {
        current.v1 = zxdg_exporter_v1_export(exporters.v1, surface);
        zxdg_exported_v1_add_listener(current.v1, &kExportedV1, &current.handle);
    } else if (exporters.v2) {
        current.v2 = zxdg_exporter_v2_export_toplevel(exporters.v2, surface);
        zxdg_exported_v2_add_listener(current.v2, &kExportedV2, &current.handle);
    }
    for (int i = 0; i < 3 && (current.v1 || current.v2) && current.handle.empty(); ++i)
        if (wl_display_roundtrip_queue(display, queue) < 0) break;
    // The exporters are done with; what they exported stays.
    if (exporters.v1) zxdg_exporter_v1_destroy(exporters.v1);
    if (exporters.v2) zxdg_exporter_v2_destroy(exporters.v2);
    wl_registry_destroy(registry);
    if (current.handle.empty()) {
        current.Drop();
        return {};
    }
    current.window = window;
    current.surface = surface;
    return "wayland:" + current.handle;
}

}  // namespace vistrel
