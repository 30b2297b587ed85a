#include "platform/sdl/wayland/WaylandClient.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/Types.h"
#include "viewporter-client-protocol.h"

namespace {

// wl_surface.damage_buffer, which takes the damage in the buffer's pixels, came with version 4.
constexpr std::uint32_t kCompositorVersion = 4;
// Pointer events up to version 3 (no frame grouping: every motion is a move of its own).
constexpr std::uint32_t kSeatVersion = 3;

template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, version));
}

} // namespace

TWaylandClient::TWaylandClient(wl_display* display) : display_(display) {
    static const wl_registry_listener listener = {&TWaylandClient::Global, &TWaylandClient::GlobalRemove};
    queue_ = wl_display_create_queue(display_);
    // The registry made through a wrapper of the display is ours: it and everything bound from it
    // send their events to our queue.
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    registry_ = wl_display_get_registry(wrapper_);
    wl_registry_add_listener(registry_, &listener, this);
    // The globals, then what the seat says about itself once bound.
    Roundtrip();
    Roundtrip();
    const char* missing = !compositor_ ? "wl_compositor (version 4)"
                          : !subcompositor_ ? "wl_subcompositor"
                          : !shm_ ? "wl_shm"
                                  : nullptr;
    if (missing) {
        Release();
        throw Exception(std::string("cannot show a picture on this display: the compositor offers no ") + missing);
    }
}

TWaylandClient::~TWaylandClient() { Release(); }

void TWaylandClient::Release() {
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (seat_) wl_seat_destroy(seat_);
    if (shm_) wl_shm_destroy(shm_);
    if (subcompositor_) wl_subcompositor_destroy(subcompositor_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    if (wrapper_) wl_proxy_wrapper_destroy(wrapper_);
    if (queue_) wl_event_queue_destroy(queue_);
    viewporter_ = nullptr, seat_ = nullptr, shm_ = nullptr, subcompositor_ = nullptr, compositor_ = nullptr;
    registry_ = nullptr, wrapper_ = nullptr, queue_ = nullptr;
}

void TWaylandClient::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
    auto* self = static_cast<TWaylandClient*>(data);
    if (!std::strcmp(interface, wl_compositor_interface.name) && version >= kCompositorVersion && !self->compositor_)
        self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, kCompositorVersion);
    else if (!std::strcmp(interface, wl_subcompositor_interface.name) && !self->subcompositor_)
        self->subcompositor_ = Bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, 1);
    else if (!std::strcmp(interface, wl_shm_interface.name) && !self->shm_)
        self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, 1);
    else if (!std::strcmp(interface, wl_seat_interface.name) && !self->seat_) {
        static const wl_seat_listener listener = {&TWaylandClient::Capabilities, &TWaylandClient::SeatName};
        self->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, std::min(version, kSeatVersion));
        wl_seat_add_listener(self->seat_, &listener, self);
    }
    else if (!std::strcmp(interface, wp_viewporter_interface.name) && !self->viewporter_)
        self->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, 1);
}

void TWaylandClient::Capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    auto* self = static_cast<TWaylandClient*>(data);
    self->capabilities_ = capabilities;
    if (self->seatWatch_) self->seatWatch_(capabilities);
}

void TWaylandClient::WatchSeat(std::function<void(std::uint32_t)> watch) {
    seatWatch_ = std::move(watch);
    if (seatWatch_) seatWatch_(capabilities_);
}

bool TWaylandClient::Dispatch() { return wl_display_dispatch_queue_pending(display_, queue_) >= 0; }

void TWaylandClient::Flush() { wl_display_flush(display_); }

void TWaylandClient::Roundtrip() { wl_display_roundtrip_queue(display_, queue_); }
