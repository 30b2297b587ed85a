// The replay script: one command a line, '#' starts a comment, blank lines are skipped.
//   screen W H   screen size, before any other command (default 1024 768)
//   move X Y     pointer move, no button held
//   drag X Y     pointer move with the left button held
//   key CODE     key-down with that virtual-key code
//   tick [N]     N timer ticks, default 1
#pragma once

#include <string>
#include <vector>

struct ScriptCommand {
    enum Kind { Move, Drag, Key, Tick } kind;
    long a = 0, b = 0;
};

struct Script {
    int screenWidth = 1024;
    int screenHeight = 768;
    std::vector<ScriptCommand> commands;
};

// Reads the whole script. On the first line that cannot be read returns false and sets error to
// "line N: why".
bool ParseScript(const std::string& text, Script& script, std::string& error);
