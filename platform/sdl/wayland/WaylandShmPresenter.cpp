#include "platform/sdl/wayland/WaylandShmPresenter.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/DamageRects.h"
#include "platform/Types.h"
#include "viewporter-client-protocol.h"

namespace {

// Two buffers take turns; a third only while the compositor holds both.
constexpr std::size_t kMostBuffers = 3;
// What changed is told the compositor in rectangles over strips of this many rows, joined across
// gaps narrower than this; past this many rectangles, one a strip.
constexpr int kDamageRows = 32, kDamageGap = 64;
constexpr std::size_t kMostRects = 128;
// A compositor that shows the window answers within a few frames; one that has not answered for this
// long is not showing it (another workspace, minimised).
constexpr auto kUnansweredAfter = std::chrono::milliseconds(250);

// The unused byte of XRGB8888 set, as if it were an opaque alpha: compositors show such pixels
// the same either way, but weston's screenshots (pixman renderer) keep the byte as alpha, and a 0
// there made our window black in them.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Copies n of our pixels into a buffer the compositor reads, past the processor's caches: the
// compositor reads them from memory anyway, and stores that do not first fetch the lines they
// overwrite move a third less (measured: a tenth less of the program's time at 1920x1080).
void CopyOpaque(std::uint32_t* to, const std::uint32_t* from, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15); ++i) to[i] = from[i] | kOpaque;
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), opaque));
#endif
    for (; i < n; ++i) to[i] = from[i] | kOpaque;
}

// Whether n pixels of ours are on the screen as they are (no early exit, so that it vectorises).
bool SameOpaque(const std::uint32_t* shown, const std::uint32_t* ours, int n) {
    std::uint32_t diff = 0;
    for (int i = 0; i < n; ++i) diff |= shown[i] ^ (ours[i] | kOpaque);
    return diff == 0;
}

void SetRegion(wl_compositor* compositor, wl_surface* surface, int width, int height, bool input) {
    wl_region* region = wl_compositor_create_region(compositor);
    if (width > 0) wl_region_add(region, 0, 0, width, height);
    if (input) wl_surface_set_input_region(surface, region);
    else wl_surface_set_opaque_region(surface, region);
    wl_region_destroy(region);
}

} // namespace

TWaylandShmPresenter::TWaylandShmPresenter(TWaylandClient& client, wl_surface* window,
                                           std::function<TWaylandSize()> size, std::uint32_t background)
    : TBufferedPresenter(background), client_(client), window_(window), size_(std::move(size)) {
    SetTiles(true);
    rects_.reserve(kMostRects * 4);
}

TWaylandShmPresenter::~TWaylandShmPresenter() {
    if (shown_) wl_callback_destroy(shown_);
    if (viewport_) wp_viewport_destroy(viewport_);
    if (subsurface_) wl_subsurface_destroy(subsurface_);
    if (surface_) wl_surface_destroy(surface_);
    frames_.clear();
    windowBuffer_.reset();
    client_.Flush();
}

bool TWaylandShmPresenter::Fit() {
    const TWaylandSize s = size_();
    if (s.pixelsW <= 0 || s.pixelsH <= 0 || s.unitsW <= 0 || s.unitsH <= 0) return false;
    if (!surface_) {
        surface_ = wl_compositor_create_surface(client_.Compositor());
        subsurface_ = wl_subcompositor_get_subsurface(client_.Subcompositor(), surface_, window_);
        // Our commits show at once, not with the window's next one (which only SDL would make).
        wl_subsurface_set_desync(subsurface_);
        SetRegion(client_.Compositor(), surface_, 0, 0, true);
    }
    // As SDL scales the window's surface: a whole factor through the buffer scale, any other through
    // a viewport from our pixels to the window's units.
    const int factor = s.pixelsW / s.unitsW;
    if (factor >= 1 && s.pixelsW == factor * s.unitsW && s.pixelsH == factor * s.unitsH) {
        if (viewport_) wp_viewport_destroy(viewport_);
        viewport_ = nullptr;
        wl_surface_set_buffer_scale(surface_, factor);
    } else {
        // SDL scales only whole factors without one.
        if (!client_.Viewporter())
            throw Exception("cannot show a picture on this display: the compositor offers no wp_viewporter");
        if (!viewport_) viewport_ = wp_viewporter_get_viewport(client_.Viewporter(), surface_);
        wl_surface_set_buffer_scale(surface_, 1);
        wp_viewport_set_destination(viewport_, s.unitsW, s.unitsH);
    }
    SetRegion(client_.Compositor(), surface_, s.unitsW, s.unitsH, false);
    if (s.pixelsW != fitted_.pixelsW || s.pixelsH != fitted_.pixelsH) {
        frames_.clear();
        last_ = nullptr;
    }
    // The window's surface gives the window its size and, as it is committed, puts our sub-surface
    // in place.
    std::unique_ptr<TShmBuffer> previous = std::move(windowBuffer_);
    windowBuffer_.reset(new TShmBuffer(client_.Shm(), s.pixelsW, s.pixelsH, background_ | kOpaque));
    wl_surface_attach(window_, windowBuffer_->Buffer(), 0, 0);
    wl_surface_damage_buffer(window_, 0, 0, s.pixelsW, s.pixelsH);
    wl_surface_commit(window_);
    previous.reset();
    fitted_ = s;
    Allocate(s.pixelsW, s.pixelsH);
    held_ = false;
    whole_ = true;
    sent_.Reset(s.pixelsW, s.pixelsH);
    changed_.Reset(s.pixelsW, s.pixelsH);
    for (auto& frame : frames_) frame->stale.MarkAll();
    client_.Flush();
    return true;
}

void TWaylandShmPresenter::Send(const TBandRect* rects, int count, bool whole) {
    if (whole) whole_ = true;
    for (int i = 0; i < count && !whole_; ++i)
        sent_.MarkRect(rects[i].x, rects[i].y, rects[i].x + rects[i].w - 1, rects[i].y + rects[i].h - 1);
    held_ = true;
    Commit();
}

bool TWaylandShmPresenter::Differences() {
    if (whole_ || !last_) {
        changed_.MarkAll();
        return true;
    }
    // The frame was drawn anew where it was sent; the screen shows the last buffer committed. One
    // tile that differs is enough: a frame that changes anything changes nearly all it redrew (the
    // old picture erased, the new one drawn), so all of that counts as changed.
    bool any = false;
    sent_.ForEachRun(Width(), Height(), nullptr, [&](int x0, int y0, int x1, int y1) {
        for (int x = x0; x < x1 && !any; x += 1 << TDamage::kShiftX) {
            const int w = std::min(x1 - x, 1 << TDamage::kShiftX);
            bool same = true;
            for (int y = y0; y < y1; ++y) same &= SameOpaque(last_->Row(y) + x, Row(y) + x, w);
            any = !same;
        }
    });
    if (any) std::swap(changed_, sent_);
    return any;
}

void TWaylandShmPresenter::Commit() {
    // The buffer may hold a frame cut short in the drawing (lent to the back buffer): the next
    // whole one is committed instead.
    if (!held_ || shown_ || tracker_.Composing()) return;
    // The buffer last committed, if the compositor has let go of it already (one that copies what it
    // is sent does at once), lacks only this frame's change; any other, the frames since its turn.
    TShmBuffer* buffer = last_ && !last_->busy ? last_ : nullptr;
    for (auto& frame : frames_)
        if (!buffer && !frame->busy) buffer = frame.get();
    if (!buffer && frames_.size() >= kMostBuffers) return;
    changed_.Clear();
    const bool changed = Differences();
    sent_.Clear();
    held_ = false;
    // A frame that changed nothing (a still picture drawn again) is not sent.
    if (!changed) return;
    if (!buffer) {
        frames_.emplace_back(new TShmBuffer(client_.Shm(), Width(), Height(), background_ | kOpaque, [this] { Commit(); }));
        buffer = frames_.back().get();
        buffer->stale.MarkAll();
    }
    for (auto& frame : frames_) frame->stale.Merge(changed_);
    buffer->stale.ForEachRun(Width(), Height(), nullptr, [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) CopyOpaque(buffer->Row(y) + x0, Row(y) + x0, x1 - x0);
    });
    buffer->stale.Clear();
#ifdef __SSE2__
    // The streamed pixels reach memory before the compositor hears of them.
    _mm_sfence();
#endif
    wl_surface_attach(surface_, buffer->Buffer(), 0, 0);
    if (whole_) {
        rects_.assign(1, TBandRect{0, 0, Width(), Height()});
    } else {
        StripRects(changed_, nullptr, Width(), Height(), kDamageRows, kDamageGap, rects_);
        if (rects_.size() > kMostRects) BandRects(changed_, nullptr, Width(), Height(), kDamageRows, rects_);
    }
    for (const TBandRect& r : rects_) wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
    static const wl_callback_listener listener = {&TWaylandShmPresenter::FrameShown};
    shown_ = wl_surface_frame(surface_);
    wl_callback_add_listener(shown_, &listener, this);
    wl_surface_commit(surface_);
    committedAt_ = std::chrono::steady_clock::now();
    buffer->busy = true;
    last_ = buffer;
    whole_ = false;
    client_.Flush();
}

void TWaylandShmPresenter::FrameShown(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<TWaylandShmPresenter*>(data);
    wl_callback_destroy(callback);
    self->shown_ = nullptr;
    self->Commit();
}

bool TWaylandShmPresenter::Unanswered() const {
    return shown_ && std::chrono::steady_clock::now() - committedAt_ > kUnansweredAfter;
}
