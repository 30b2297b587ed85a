// Our own objects on SDL's Wayland connection: a queue of our own, so that we never dispatch SDL's
// events nor SDL ours, and the globals the wl_shm presenter and the pointer need. SDL reads the
// socket as it pumps its events, and a thread of ours reads it whenever the compositor sends, even
// while the program draws; we dispatch what was read for our queue.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_subcompositor;
struct wp_viewporter;

// A window's size in buffer pixels and in the compositor's logical units.
struct TWaylandSize {
    int pixelsW = 0, pixelsH = 0, unitsW = 0, unitsH = 0;
};

class TWaylandClient {
public:
    // Throws Exception naming the interface the compositor lacks.
    explicit TWaylandClient(wl_display* display);
    ~TWaylandClient();
    TWaylandClient(const TWaylandClient&) = delete;
    TWaylandClient& operator=(const TWaylandClient&) = delete;

    // Runs our objects' handlers for what SDL has read. False once the connection has failed.
    bool Dispatch();
    // Sends our requests now rather than at SDL's next pump.
    void Flush();
    // Waits for the compositor to answer everything asked so far (our queue only).
    void Roundtrip();
    // Whether the thread reads the socket; then Wait waits up to `ms` for it to have read something
    // since the last wait. (SDL, waiting, would hold the socket as a reader, and libwayland lets no
    // other read until it does.)
    bool Reading() const { return reader_.joinable(); }
    void Wait(int ms);

    wl_compositor* Compositor() const { return compositor_; }
    wl_subcompositor* Subcompositor() const { return subcompositor_; }
    wl_shm* Shm() const { return shm_; }
    // Null where the compositor has none.
    wl_seat* Seat() const { return seat_; }
    wp_viewporter* Viewporter() const { return viewporter_; }
    // Called with the seat's capabilities (WL_SEAT_CAPABILITY_*) now and whenever they change.
    void WatchSeat(std::function<void(std::uint32_t)> watch);

private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    void Release();
    static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void SeatName(void*, wl_seat*, const char*) {}
    void StartReading();
    void StopReading();
    void Read();
    wl_display* display_;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    std::uint32_t capabilities_ = 0;
    std::function<void(std::uint32_t)> seatWatch_;
    // The reading thread's own queue, which nothing uses (libwayland's readers each name one), what
    // tells it to end, and what it tells of each read.
    wl_event_queue* readQueue_ = nullptr;
    int stopFd_ = -1, readFd_ = -1;
    std::thread reader_;
};
