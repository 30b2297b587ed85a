#include "Script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {

bool parseInt(const std::string& word, long lo, long hi, long& value) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || end != word.c_str() + word.size()) return false;
    if (v < lo || v > hi) return false;
    value = static_cast<long>(v);
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

} // namespace

bool ParseScript(const std::string& text, Script& script, std::string& error) {
    script = Script();
    bool anyCommand = false;
    long lineNumber = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> w = words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        const std::string& cmd = w[0];
        const size_t args = w.size() - 1;
        if (cmd == "screen") {
            if (anyCommand) return fail("'screen' must come before any other command");
            long width, height;
            if (args != 2) return fail("'screen' takes a width and a height");
            if (!parseInt(w[1], 1, INT_MAX, width) || !parseInt(w[2], 1, INT_MAX, height))
                return fail("'screen' needs two positive whole numbers");
            // Larger screens would overflow the program's own 32-bit arithmetic.
            if (width > 16384 || height > 16384) return fail("'screen' is limited to 16384 x 16384");
            script.screenWidth = static_cast<int>(width);
            script.screenHeight = static_cast<int>(height);
            anyCommand = true;
        } else if (cmd == "move" || cmd == "drag") {
            ScriptCommand c;
            c.kind = cmd == "move" ? ScriptCommand::Move : ScriptCommand::Drag;
            if (args != 2) return fail("'" + cmd + "' takes X and Y");
            if (!parseInt(w[1], INT_MIN, INT_MAX, c.a) || !parseInt(w[2], INT_MIN, INT_MAX, c.b))
                return fail("'" + cmd + "' needs two whole numbers within the int range");
            script.commands.push_back(c);
            anyCommand = true;
        } else if (cmd == "key") {
            ScriptCommand c;
            c.kind = ScriptCommand::Key;
            if (args != 1) return fail("'key' takes one key code");
            if (!parseInt(w[1], 0, 65535, c.a)) return fail("'key' needs a key code from 0 to 65535");
            script.commands.push_back(c);
            anyCommand = true;
        } else if (cmd == "tick") {
            ScriptCommand c;
            c.kind = ScriptCommand::Tick;
            c.a = 1;
            if (args > 1) return fail("'tick' takes at most one count");
            if (args == 1 && !parseInt(w[1], 0, INT_MAX, c.a))
                return fail("'tick' needs a count from 0 to 2147483647");
            script.commands.push_back(c);
            anyCommand = true;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        if (end == text.size()) break;
    }
    return true;
}
