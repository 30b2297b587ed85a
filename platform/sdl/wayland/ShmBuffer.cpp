/*
 * Allocates one frame in an anonymous memory file, maps it for drawing and wraps the same memory
 * as a wl_buffer for the compositor. The constructor does all the setup and throws when a memory
 * step fails. Afterwards the compositor's release event clears busy and runs the caller's
 * callback.
 */
#include "platform/sdl/wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/Types.h"

TShmBuffer::TShmBuffer(wl_shm* shm, int width, int height, std::uint32_t colour, std::function<void()> released)
    : released_(std::move(released)), width_(width), bytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    // Anonymous memory that only the compositor is handed, closed on exec.
    const int fd = memfd_create("quorvelantis-frame", MFD_CLOEXEC);
    if (fd < 0) throw Exception(std::string("cannot make a frame buffer: ") + std::strerror(errno));
    if (ftruncate(fd, static_cast<off_t>(bytes_)) != 0) {
        // Saved because close may overwrite errno; the descriptor is closed by hand, as an object
        // whose constructor throws never runs its destructor.
        const int error = errno;
        close(fd);
        throw Exception(std::string("cannot make a frame buffer of ") + std::to_string(bytes_) + " bytes: " +
                        std::strerror(error));
    }
    void* memory = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const int error = errno;
        close(fd);
        throw Exception(std::string("cannot map a frame buffer: ") + std::strerror(error));
    }
    pixels_ = static_cast<std::uint32_t*>(memory);
    // bytes_ counts four per pixel: a 640 x 480 buffer has 1228800 bytes, so 307200 pixels are
    // filled.
    std::fill(pixels_, pixels_ + bytes_ / 4, colour);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool, and the request took its own copy of the descriptor.
    wl_shm_pool_destroy(pool);
    close(fd);
    // Static because libwayland keeps the pointer, not a copy.
    static const wl_buffer_listener listener = {&TShmBuffer::Released};
    wl_buffer_add_listener(buffer_, &listener, this);
    stale.Reset(width, height);
}

TShmBuffer::~TShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
}

void TShmBuffer::Released(void* data, wl_buffer*) {
    auto* self = static_cast<TShmBuffer*>(data);
    // Cleared first, so that the callback already finds this buffer free.
    self->busy = false;
    if (self->released_) self->released_();
}
