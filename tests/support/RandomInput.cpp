#include "RandomInput.h"

#include <cmath>

#include "ScriptRunner.h"

namespace {

std::uniform_int_distribution<long> across(int size, double beyond) {
    const long margin = static_cast<long>(std::ceil(beyond * size));
    return std::uniform_int_distribution<long>(-margin, size - 1 + margin);
}

} // namespace

TRandomInput::TRandomInput(unsigned seed, int screenWidth, int screenHeight, const Mix& mix)
    : random_(seed), mix_(mix), x_(across(screenWidth, mix.beyond)), y_(across(screenHeight, mix.beyond)) {}

ScriptCommand TRandomInput::Next() {
    const int total = mix_.moves + mix_.drags + mix_.keys + mix_.ticks;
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
        c.a = std::uniform_int_distribution<long>(49, 53)(random_);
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
    while (QueueNext(backend).kind != ScriptCommand::Tick) {
    }
}
