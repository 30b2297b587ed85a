/*
 * Turns a script's bytes into commands, and commands back into text. A callback fills a chunk,
 * nextLine cuts lines out of it, readCommand checks one line's words and Next hands over the
 * command or the stored error. The first failure stays in error_ and ends all further reading.
 * ParseScript runs the same reader over a string, and TScriptCommands then gives out what it
 * stored.
 */
#include "Script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Bytes asked of the source at a time: large enough that a long script is read in few calls.
constexpr std::size_t chunkBytes = 1 << 16;
// The bytes that separate words, as the C locale's isspace has them.
constexpr char spaces[] = " \t\n\v\f\r";

// The whole word must be a number: "12x" fails because end stops at the x. strtoll leaves errno
// alone on success, so it is cleared first to tell an overflow from an older error. The caller's
// value is written only on success.
bool parseInt(const std::string& word, long lo, long hi, long& value) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    // A NUL inside the word stops strtoll early, so it fails this test too.
    if (errno != 0 || end != word.c_str() + word.size()) return false;
    if (v < lo || v > hi) return false;
    value = static_cast<long>(v);
    return true;
}

// '\r' counts as a space, so "move 3 4\r" from a CRLF script still gives "move", "3" and "4". A
// line of spaces alone gives no words.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t pos = line.find_first_not_of(spaces);
    while (pos != std::string::npos) {
        const size_t end = line.find_first_of(spaces, pos);
        out.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? end : line.find_first_not_of(spaces, end);
    }
    return out;
}

} // namespace

TScriptReader::TScriptReader(ReadBytes read) : read_(std::move(read)), chunk_(chunkBytes) {
    line_.reserve(maxScriptLineBytes);
}

bool TScriptReader::fail(std::string why) {
    error_ = std::move(why);
    return false;
}

// lineNumber_ must already count the bad line, which is why nextLine raises it before failing.
bool TScriptReader::failLine(const std::string& why) {
    return fail("line " + std::to_string(lineNumber_) + ": " + why);
}

// The bytes from chunkBegin_ to chunkEnd_ are read but not yet used, and they carry over between
// calls: one chunk may hold many lines, and one line may span chunks. After an error or the end,
// the source is not asked again.
bool TScriptReader::nextLine() {
    if (!error_.empty() || atEnd_) return false;
    line_.clear();
    // Tells an unfinished last line from no line at all: "tick\n" is one line, not one and an
    // empty second.
    bool anyByte = false;
    for (;;) {
        if (chunkBegin_ == chunkEnd_) {
            // Cleared so that a source failing without setting errno is reported as EIO, not with
            // a stale cause.
            errno = 0;
            const long n = read_(chunk_.data(), chunk_.size());
            if (n < 0) {
                const int cause = errno != 0 ? errno : EIO;
                return fail(std::string("cannot read the script: ") + std::strerror(cause));
            }
            if (n == 0) {
                atEnd_ = true;
                // A last line without its '\n' still counts.
                if (!anyByte) return false;
                ++lineNumber_;
                return true;
            }
            chunkBegin_ = 0;
            // The count comes from the callback, so it is held to the buffer's size; a larger one
            // would send memchr past the end of chunk_.
            chunkEnd_ = std::min(static_cast<std::size_t>(n), chunk_.size());
        }
        anyByte = true;
        const char* begin = chunk_.data() + chunkBegin_;
        const std::size_t available = chunkEnd_ - chunkBegin_;
        const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
        const std::size_t take = newline ? static_cast<std::size_t>(newline - begin) : available;
        // Stop at once: the rest of an over-long line is never held.
        if (line_.size() + take > maxScriptLineBytes) {
            ++lineNumber_;
            return failLine("longer than " + std::to_string(maxScriptLineBytes) + " bytes");
        }
        line_.append(begin, take);
        chunkBegin_ += take;
        if (newline) {
            // Steps over the '\n' itself, or the next call would find it again and return an empty
            // line without end.
            ++chunkBegin_;
            ++lineNumber_;
            return true;
        }
    }
}

// The error is copied on each false return: empty at a plain end, the same message again after a
// failure.
bool TScriptReader::Next(ScriptCommand& command, std::string& error) {
    if (readCommand(command)) return true;
    error = error_;
    return false;
}

bool TScriptReader::readCommand(ScriptCommand& command) {
    while (nextLine()) {
        const size_t hash = line_.find('#');
        // Cut before splitting, so "tick 5 # wait" has one argument and a line holding only a
        // comment has no words.
        if (hash != std::string::npos) line_.erase(hash);
        const std::vector<std::string> w = words(line_);
        if (w.empty()) continue;

        const std::string& cmd = w[0];
        const size_t args = w.size() - 1;
        ScriptCommand c;
        if (cmd == "screen" || cmd == "display") {
            if (cmd == "screen" && anyCommand_) return failLine("'screen' must come before any other command");
            long width, height;
            if (args != 2) return failLine("'" + cmd + "' takes a width and a height");
            // The wide upper bound lets 20000 through to the size limit's own message, while 0 or
            // "abc" fails here.
            if (!parseInt(w[1], 1, INT_MAX, width) || !parseInt(w[2], 1, INT_MAX, height))
                return failLine("'" + cmd + "' needs two positive whole numbers");
            // Larger screens would overflow the program's own 32-bit arithmetic.
            if (width > 16384 || height > 16384)
                return failLine("'" + cmd + "' is limited to 16384 x 16384");
            c.kind = cmd == "screen" ? ScriptCommand::Screen : ScriptCommand::Display;
            c.a = width;
            c.b = height;
        } else if (cmd == "move" || cmd == "drag") {
            c.kind = cmd == "move" ? ScriptCommand::Move : ScriptCommand::Drag;
            if (args != 2) return failLine("'" + cmd + "' takes X and Y");
            if (!parseInt(w[1], INT_MIN, INT_MAX, c.a) || !parseInt(w[2], INT_MIN, INT_MAX, c.b))
                return failLine("'" + cmd + "' needs two whole numbers within the int range");
        } else if (cmd == "key") {
            c.kind = ScriptCommand::Key;
            if (args != 1) return failLine("'key' takes one key code");
            if (!parseInt(w[1], 0, 65535, c.a))
                return failLine("'key' needs a key code from 0 to 65535");
        } else if (cmd == "tick") {
            c.kind = ScriptCommand::Tick;
            // Stands for a bare "tick"; a count that is given replaces it, and 0 is accepted.
            c.a = 1;
            if (args > 1) return failLine("'tick' takes at most one count");
            if (args == 1 && !parseInt(w[1], 0, INT_MAX, c.a))
                return failLine("'tick' needs a count from 0 to 2147483647");
        } else {
            return failLine("unknown command '" + QuoteWord(cmd) + "'");
        }
        // Set only by an accepted command, so comments and blank lines may come before "screen",
        // but a second "screen" or one after "display" is refused.
        anyCommand_ = true;
        command = c;
        return true;
    }
    return false;
}

// A read interrupted by a signal is tried again, since its -1 would otherwise end the script as a
// failure.
TScriptReader::ReadBytes ReadFromFd(int fd) {
    return [fd](char* buffer, std::size_t size) -> long {
        ssize_t n;
        do n = ::read(fd, buffer, size);
        while (n < 0 && errno == EINTR);
        return static_cast<long>(n);
    };
}

// The reset leaves 1024 x 768 in place when the script names no screen. After a failure, script
// still holds the commands before the bad line.
bool ParseScript(const std::string& text, Script& script, std::string& error) {
    script = Script();
    error.clear();
    size_t pos = 0;
    TScriptReader reader([&](char* buffer, std::size_t size) -> long {
        // Once pos reaches the text's end this is 0, which the reader takes as the end of input.
        const std::size_t n = std::min(size, text.size() - pos);
        std::memcpy(buffer, text.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    });
    ScriptCommand c;
    while (reader.Next(c, error)) {
        if (c.kind == ScriptCommand::Screen) {
            script.screenWidth = static_cast<int>(c.a);
            script.screenHeight = static_cast<int>(c.b);
        } else {
            script.commands.push_back(c);
        }
    }
    return error.empty();
}

// The limit counts bytes of the word, not of the result, which may reach 131 characters: 32
// escapes of four, then "...".
std::string QuoteWord(const std::string& word) {
    constexpr std::size_t shownBytes = 32;
    std::string out;
    const std::size_t n = std::min(word.size(), shownBytes);
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that a byte such as 0xE9 stays within two hex digits and the escape fits
        // its five bytes, NUL included.
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    if (word.size() > shownBytes) out += "...";
    return out;
}

// The screen is given even when the script named none, and error is never touched. script_ is a
// reference, so the Script must outlive this object.
bool TScriptCommands::Next(ScriptCommand& command, std::string&) {
    if (!screenGiven_) {
        screenGiven_ = true;
        command.kind = ScriptCommand::Screen;
        command.a = script_.screenWidth;
        command.b = script_.screenHeight;
        return true;
    }
    if (next_ == script_.commands.size()) return false;
    command = script_.commands[next_++];
    return true;
}

std::string ScriptLine(const ScriptCommand& c) {
    switch (c.kind) {
    case ScriptCommand::Screen:
        return "screen " + std::to_string(c.a) + " " + std::to_string(c.b);
    case ScriptCommand::Display:
        return "display " + std::to_string(c.a) + " " + std::to_string(c.b);
    case ScriptCommand::Move:
        return "move " + std::to_string(c.a) + " " + std::to_string(c.b);
    case ScriptCommand::Drag:
        return "drag " + std::to_string(c.a) + " " + std::to_string(c.b);
    case ScriptCommand::Key:
        return "key " + std::to_string(c.a);
    case ScriptCommand::Tick:
        break;
    }
    // The count is always written, so a bare "tick" comes back as "tick 1".
    return "tick " + std::to_string(c.a);
}
