/*
 * Draws weighted random script commands from one seeded generator and queues them on a headless
 * backend, singly or up to the next tick. Each draw advances the generator, so adding or
 * reordering draws changes the script a seed gives.
 */
#include "RandomInput.h"

#include <climits>
#include <cmath>

#include "ScriptRunner.h"

namespace {

// For size 1024 and beyond 0.1 the margin is ceil(102.4) = 103, so the range is -103 to 1126.
std::uniform_int_distribution<long> across(int size, double beyond) {
    const long margin = static_cast<long>(std::ceil(beyond * size));
    return std::uniform_int_distribution<long>(-margin, size - 1 + margin);
}

// A coordinate far past the screen: an end of the int range a quarter of the time each, otherwise
// up to 100000 pixels either way.
long farCoordinate(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0: return INT_MIN;
    case 1: return INT_MAX;
    default: return std::uniform_int_distribution<long>(-100000, 100000)(random);
    }
}

} // namespace

TRandomInput::TRandomInput(unsigned seed, int screenWidth, int screenHeight, const Mix& mix)
    : random_(seed), mix_(mix), centreX_(screenWidth / 2), centreY_(screenHeight / 2),
      x_(across(screenWidth, mix.beyond)), y_(across(screenHeight, mix.beyond)) {}

ScriptCommand TRandomInput::Next() {
    const int total = mix_.moves + mix_.drags + mix_.keys + mix_.ticks + mix_.centre + mix_.far;
    // The weights split 0 to total - 1 into consecutive bands, so at least one must be positive.
    // With moves 10, drags 2, keys 1, ticks 87 and the rest 0, a pick of 12 is a key and 13 or
    // more a tick.
    int pick = std::uniform_int_distribution<int>(0, total - 1)(random_);
    ScriptCommand c;
    if (pick < mix_.moves + mix_.drags) {
        c.kind = pick < mix_.moves ? ScriptCommand::Move : ScriptCommand::Drag;
        c.a = x_(random_);
        c.b = y_(random_);
        return c;
    }
    pick -= mix_.moves + mix_.drags;
    if (pick < mix_.keys) {
        c.kind = ScriptCommand::Key;
        // The character codes of '1' to '5'.
        c.a = std::uniform_int_distribution<long>(49, 53)(random_);
        return c;
    }
    pick -= mix_.keys;
    if (pick < mix_.centre + mix_.far) {
        c.kind = ScriptCommand::Move;
        if (pick < mix_.centre) {
            c.a = centreX_;
            c.b = centreY_;
        } else {
            c.a = farCoordinate(random_);
            c.b = farCoordinate(random_);
        }
        return c;
    }
    c.kind = ScriptCommand::Tick;
    c.a = std::uniform_int_distribution<long>(1, mix_.mostTicks)(random_);
    return c;
}

ScriptCommand TRandomInput::QueueNext(THeadlessBackend& backend) {
    const ScriptCommand c = Next();
    QueueScriptCommand(backend, c);
    return c;
}

void TRandomInput::QueueFrame(THeadlessBackend& backend) {
    // Only a tick ends the loop, so the mix needs a positive tick weight.
    while (QueueNext(backend).kind != ScriptCommand::Tick) {
    }
}
