// What is known about a surface's pixels, and the policy that follows from it: a clear repaints only
// what was drawn since the surface was last that colour, a copy brings only what changed since the
// target last received it, and what either wrote is marked for the window to send.
//
// A window's pixels may also be lent: they are read only while they are sent, so a bitmap of the
// same size copied onto them at (0, 0) may go on drawing in them, and its next copy there then
// copies nothing. The window takes them back (Reclaim) before anyone else writes them and before
// they are replaced or freed. Never for an exact window, whose copies compare old and new.
#pragma once

#include <cstdint>

#include "platform/Damage.h"
#include "platform/Surface.h"

// A bitmap drawing straight into a window's pixels, lent to it by their tracker.
class TBorrower {
public:
    // The lender's pixels are about to be written by another or replaced: take the picture back
    // into memory of your own, copying it when `keep` (false: the pixels are already gone).
    virtual void GiveBack(bool keep) = 0;
    // Whether it was drawn on since it was last copied onto the lender: the pixels then hold a frame
    // still being composed, which must not be shown.
    virtual bool Composing() const = 0;

protected:
    ~TBorrower() = default;
};

class TSurfaceTracker {
public:
    TSurfaceTracker() = default;
    TSurfaceTracker(const TSurfaceTracker&) = delete;
    TSurfaceTracker& operator=(const TSurfaceTracker&) = delete;
    ~TSurfaceTracker() { Drop(); }

    // Whether clears and copies may skip unchanged pixels (the default). Off, every clear fills the
    // whole surface, every copy from it copies all of it, and a window lends nothing: the plain path
    // the tracked one must match pixel for pixel.
    void SetTracking(bool on) { tracking_ = on; }
    bool Tracking() const { return tracking_; }

    // Everything changed; tiles of (1 << shiftX) x (1 << shiftY) pixels.
    void Reset(int width, int height, int shiftX = TDamage::kShiftX, int shiftY = TDamage::kShiftY);
    // For a window whose pixels were just replaced: no copy made before may count as still there.
    // An exact one (a remote display's) keeps single-pixel tiles, and its copies compare before they
    // write and mark only the pixels that differ: every pixel it sends crosses a connection.
    void ResetWindow(int width, int height, bool exactCopies);

    // A canvas call is about to write the pixels (or may): lent pixels come back first, and no copy
    // made before counts as still there.
    void Writing() {
        Reclaim();
        ++writes_;
    }
    // Where the canvas marks the pixels it draws.
    TDamage& Marks() { return drawn_; }
    // Fills the whole of `s`, this tracker's surface, with `colour`.
    void ClearTo(const TSurface& s, std::uint32_t colour);
    // Copies `pixels`, this tracker's surface of width x height, onto `target` with its top-left
    // corner at (x, y), clipped to the target.
    void CopyOnto(const std::uint32_t* pixels, int width, int height, const TSurface& target, int x, int y);
    // The pixels were written behind the tracker's back: the next clear fills everything and the
    // next copy copies everything.
    void Forget() {
        backgroundKnown_ = false;
        mirror_ = TMirror{};
    }
    // How many canvas calls wrote (or may have written) to the surface.
    unsigned long Writes() const { return writes_; }

    // What is to be sent: drawn since the whole surface was last filled with one colour, and
    // changed since its pixels were last copied out.
    const TDamage& Drawn() const { return drawn_; }
    const TDamage& Changed() const { return changed_; }
    // After what was marked has been sent on: nothing is marked any more, and so nothing is known of
    // what was drawn since the last fill.
    void Sent();

    // As a window's: whether its pixels may be lent (see the top of this file).
    void SetLends(bool lends) { lends_ = lends; }
    bool Lent() const { return borrower_ != nullptr; }
    // Takes lent pixels back, their picture copied into the borrower's own memory.
    void Reclaim();
    // Whether a frame is being composed in the lent pixels (not to be sent yet).
    bool Composing() const { return unfinished_ || (borrower_ && borrower_->Composing()); }
    // A copy of `source` (`borrower`'s surface) onto these pixels, `self`, is about to be made, whole
    // (at (0, 0), at the same size) or not. If `borrower` draws in these very pixels and the copy is
    // whole, its frame is already here: what it changed since it was last shown is marked, and true
    // says that there is nothing to copy. Otherwise lent pixels come back, and the caller copies.
    bool TakeLentFrame(const TBorrower* borrower, TSurfaceTracker& source, const TSurface& self, bool whole);
    // After a copy onto these pixels: whether its source, drawing in pixels of its own
    // (`sourceBorrows` false), may draw its next frames in these.
    bool Copied(bool whole, bool sourceBorrows);
    void LendTo(TBorrower* borrower) { borrower_ = borrower; }
    // The borrower goes away: the pixels are the window's alone again, holding its last picture.
    void LoanEnded() { borrower_ = nullptr; }

private:
    // Where a surface was last copied to, and how many writes its target had seen by then: while the
    // same copy meets the same count, the target still holds the last copy.
    struct TMirror {
        TSurface target;
        unsigned long writes = 0;
        int x = 0, y = 0;
        bool operator==(const TMirror& o) const {
            return target == o.target && writes == o.writes && x == o.x && y == o.y;
        }
    };
    // Takes lent pixels back that are already gone: the borrower keeps an older picture, and knows
    // nothing of it.
    void Drop();

    TDamage drawn_, changed_;
    bool tracking_ = true;
    bool backgroundKnown_ = false;
    std::uint32_t background_ = 0;
    unsigned long writes_ = 0;
    bool exact_ = false;
    // As a source: where its pixels were last copied to (no target: nowhere that still holds them).
    TMirror mirror_;
    bool lends_ = false;
    TBorrower* borrower_ = nullptr;
    // Taken back in the middle of a frame: the pixels hold that frame as far as it got, and are not
    // to be sent until a whole copy has replaced them.
    bool unfinished_ = false;
};
