#include "platform/sdl/wayland/WaylandClient.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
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
    StartReading();
}

TWaylandClient::~TWaylandClient() {
    StopReading();
    Release();
}

// A compositor on libwayland 1.21 drops a client whose socket is full (sway did, with "lost the
// connection to the display", in floods of pointer moves while the machine was busy and the
// program drawing), and SDL reads only when the program pumps its events. The thread reads, and
// dispatches nothing: what it reads waits in SDL's queue and ours as before. libwayland lets
// several threads read the one socket, each having said so (prepare) before it polls.
void TWaylandClient::StartReading() {
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    readFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    readQueue_ = wl_display_create_queue(display_);
    if (stopFd_ < 0 || readFd_ < 0 || !readQueue_) return;
    reader_ = std::thread([this] { Read(); });
}

void TWaylandClient::StopReading() {
    if (reader_.joinable()) {
        const std::uint64_t one = 1;
        // A counter of one eventfd, written once: nothing to refuse.
        [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
        reader_.join();
    }
    if (readQueue_) wl_event_queue_destroy(readQueue_);
    if (stopFd_ >= 0) close(stopFd_);
    if (readFd_ >= 0) close(readFd_);
    readQueue_ = nullptr, stopFd_ = -1, readFd_ = -1;
}

void TWaylandClient::Wait(int ms) {
    pollfd fd = {readFd_, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return;
    // Emptied, so that the next wait waits for the next read.
    std::uint64_t reads = 0;
    [[maybe_unused]] const ssize_t taken = read(readFd_, &reads, sizeof reads);
}

void TWaylandClient::Read() {
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    // Nothing is ever queued on readQueue_, so the thread can always say it will read.
    while (wl_display_prepare_read_queue(display_, readQueue_) == 0) {
        fds[0].revents = fds[1].revents = 0;
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            wl_display_cancel_read(display_);
            continue;
        }
        if (ready <= 0 || fds[1].revents) {
            wl_display_cancel_read(display_);
            return;
        }
        // A failed connection: the main thread hears of it at its next dispatch.
        const bool failed = wl_display_read_events(display_) < 0;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(readFd_, &one, sizeof one);
        if (failed) return;
    }
}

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
