// The replay script: one command a line, '#' starts a comment, blank lines are skipped.
//   screen W H   screen size, before any other command (default 1024 768)
//   move X Y     pointer move, no button held
//   drag X Y     pointer move with the left button held
//   key CODE     key-down with that virtual-key code
//   tick [N]     N timer ticks, default 1
//   display W H  the screen takes this size from here on (a change of resolution)
// A line may hold at most maxScriptLineBytes bytes before its '\n', so that reading a script of any
// length takes a fixed amount of memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

constexpr std::size_t maxScriptLineBytes = 4096;

struct ScriptCommand {
    enum Kind { Screen, Move, Drag, Key, Tick, Display } kind;
    long a = 0, b = 0;
};

// Where the replay runner takes its commands, one at a time, as the program asks for them.
class TCommandSource {
public:
    virtual ~TCommandSource() = default;
    // The next command; false at the end of the script, or when it cannot go on: then error holds
    // one line saying where and why, and every later call says the same.
    virtual bool Next(ScriptCommand& command, std::string& error) = 0;
};

// Reads a script as it goes, in memory bounded by the longest line allowed. A Screen command can
// only be the first one given.
class TScriptReader : public TCommandSource {
public:
    // Reads up to size bytes into buffer: how many, 0 at the end, or -1 with errno set.
    using ReadBytes = std::function<long(char* buffer, std::size_t size)>;
    explicit TScriptReader(ReadBytes read);

    // Errors are "line N: why" for a line that cannot be read as a command, or
    // "cannot read the script: cause" when the bytes cannot be had.
    bool Next(ScriptCommand& command, std::string& error) override;

private:
    bool readCommand(ScriptCommand& command); // false at the end or on an error
    bool nextLine();                          // into line_; false at the end or on an error
    bool fail(std::string why);
    bool failLine(const std::string& why);

    ReadBytes read_;
    std::vector<char> chunk_;
    std::size_t chunkBegin_ = 0, chunkEnd_ = 0;
    std::string line_;
    long long lineNumber_ = 0;
    bool atEnd_ = false;
    bool anyCommand_ = false;
    std::string error_;
};

// Reads bytes from a file descriptor for TScriptReader (standard input for the tool).
TScriptReader::ReadBytes ReadFromFd(int fd);

struct Script {
    int screenWidth = 1024;
    int screenHeight = 768;
    std::vector<ScriptCommand> commands; // never a Screen: that is in screenWidth and screenHeight
};

// Gives the commands of a script read whole, its screen size first.
class TScriptCommands : public TCommandSource {
public:
    explicit TScriptCommands(const Script& script) : script_(script) {}
    bool Next(ScriptCommand& command, std::string& error) override;

private:
    const Script& script_;
    bool screenGiven_ = false;
    std::size_t next_ = 0;
};

// Reads a whole script held in memory, with the same reader. On the first line that cannot be read
// returns false and sets error to "line N: why".
bool ParseScript(const std::string& text, Script& script, std::string& error);

// The command as a line of the script, without its '\n': "move X Y", "drag X Y", "key CODE",
// "tick N", "screen W H" or "display W H".
std::string ScriptLine(const ScriptCommand& command);

// A word of the script as a message may quote it: at most 32 bytes of it, then "..." when there
// was more, with every byte that is not printable ASCII (NUL included) and '\' written as \xNN, so
// that no message can carry a terminal's control sequence or be cut short.
std::string QuoteWord(const std::string& word);
