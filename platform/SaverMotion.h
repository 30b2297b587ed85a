// How a screen saver steers the picture with nobody at the controls: as if the pointer rested a
// little way from the centre and went slowly round it. Before frame k (from 0) the pointer is at the
// centre plus SaverOffset(k): a whole point on a circle of kSaverRadius pixels, going round once in
// kSaverFramesPerRound frames.
//
// The radius sets the speed of the turn (the form turns 0.0005 rad a frame for each pixel off the
// centre): 12 pixels give 0.006 rad a frame, one whole turn of the sphere in 1047 frames, 17.5 s at
// 60 frames a second; the rounded points lie 11.3 to 12.5 pixels out, 16.7 to 18.5 s a turn, well
// inside 15 to 25 s. The round of 3,600 frames sweeps the axis of the turn once a minute at 60
// frames a second.
//
// Integers only, from a table, so that every build gives the same points.
#pragma once

#include "platform/Types.h"

constexpr int kSaverRadius = 12;
constexpr long kSaverFramesPerRound = 3600;

// The offset from the centre before frame `frame` (from 0; any value, it repeats every round):
// (round(r cos a), round(r sin a)) for a = 2 pi frame / kSaverFramesPerRound, halves rounded away
// from zero. Screen rows grow downwards, so the point goes round clockwise on the screen.
TPoint SaverOffset(long long frame);

// The first frame of a quarter round (0 ... 900) at which round(r sin a) reaches v, for v = 1 ... r:
// the table the offsets are read from.
extern const int kSaverQuarterSteps[kSaverRadius];
