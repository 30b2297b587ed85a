/*
 * Follows the seat's pointer and keeps its latest position and held buttons for callers to read.
 * The seat's capabilities decide when a wl_pointer exists; its events then arrive through the
 * client's queue, with the object itself as listener data. Entering and moving store the raw
 * position before calling moved_, so X() and Y() are already current inside that callback. Leaving
 * and button changes are stored silently.
 */
#include "platform/sdl/wayland/WaylandPointer.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <utility>

#include "platform/sdl/wayland/FixedPoint.h"

TWaylandPointer::TWaylandPointer(TWaylandClient& client, wl_surface* window, std::function<void()> moved)
    : client_(client), window_(window), moved_(std::move(moved)) {
    client_.WatchSeat([this](std::uint32_t capabilities) { Attach(capabilities); });
}

namespace {

void Release(wl_pointer* pointer) {
    // The release request exists only from version 3; on an older object, destroying just drops
    // the client's side.
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) wl_pointer_release(pointer);
    else wl_pointer_destroy(pointer);
}

} // namespace

TWaylandPointer::~TWaylandPointer() {
    // The watch captures this, so it is cleared before anything else goes.
    client_.WatchSeat(nullptr);
    if (pointer_) Release(pointer_);
}

void TWaylandPointer::Attach(std::uint32_t capabilities) {
    const bool has = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (has && !pointer_) {
        // Bound at version 3: the events of later versions (which libwayland's own listener may
        // list) never come.
        static const wl_pointer_listener listener = [] {
            wl_pointer_listener l{};
            l.enter = &Enter;
            l.leave = &Leave;
            l.motion = &Motion;
            l.button = &Press;
            l.axis = &Axis;
            return l;
        }();
        pointer_ = wl_seat_get_pointer(client_.Seat());
        // libwayland keeps the listener's address, not a copy, hence the static.
        wl_pointer_add_listener(pointer_, &listener, this);
    } else if (!has && pointer_) {
        Release(pointer_);
        pointer_ = nullptr;
        // A released pointer sends no leave or button-up, so the state is reset here.
        over_ = false;
        buttons_ = 0;
    }
}

// Gives 0 until Fit has set a size. With 300 pixels over 200 units, x_ = 2560 is 10 units, 15
// pixels in.
int TWaylandPointer::X() const { return size_.unitsW > 0 ? FixedToPixel(x_, size_.pixelsW, size_.unitsW) : 0; }
int TWaylandPointer::Y() const { return size_.unitsH > 0 ? FixedToPixel(y_, size_.pixelsH, size_.unitsH) : 0; }

void TWaylandPointer::Enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, std::int32_t x, std::int32_t y) {
    auto* self = static_cast<TWaylandPointer*>(data);
    if (surface != self->window_) return;
    self->over_ = true;
    // The compositor tells of no button held on entering.
    self->buttons_ = 0;
    self->x_ = x;
    self->y_ = y;
    self->moved_();
}

void TWaylandPointer::Leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    auto* self = static_cast<TWaylandPointer*>(data);
    if (surface == self->window_) self->over_ = false;
}

void TWaylandPointer::Motion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y) {
    auto* self = static_cast<TWaylandPointer*>(data);
    // Motion names no surface, so over_ tells whether it is ours.
    if (!self->over_) return;
    self->x_ = x;
    self->y_ = y;
    self->moved_();
}

void TWaylandPointer::Press(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                            std::uint32_t state) {
    auto* self = static_cast<TWaylandPointer*>(data);
    const unsigned bit = button == BTN_LEFT     ? unsigned{kLeft}
                         : button == BTN_RIGHT  ? unsigned{kRight}
                         : button == BTN_MIDDLE ? unsigned{kMiddle}
                                                : 0u;
    // An unknown button has bit 0 and changes nothing; releasing left from 3 leaves 2.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) self->buttons_ |= bit;
    else self->buttons_ &= ~bit;
}
