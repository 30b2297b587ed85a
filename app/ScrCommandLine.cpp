/*
 * Recognises a program started as a screen saver, by its path or by a switch, and reads the
 * saver's command line into an action and a window handle. ReadScrCommandLine first splits the
 * handle from the switch, whichever way it was given, then lets each letter decide whether a
 * handle is required, optional or refused.
 */
#include "app/ScrCommandLine.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "app/CommandLine.h"

const char kScrSettingsText[] =
    "Quorvelantis has nothing to set: as a screen saver it turns by itself, with every family of "
    "circles shown, at the zoom it starts with.";

namespace {

// A window's handle as Windows writes it on a saver's command line: a decimal number, not 0.
bool ReadHandle(const std::string& word, std::uintptr_t& handle) {
    // strtoull would skip leading blanks and take a sign, turning -1 into a huge number, so the
    // first character must be a digit.
    if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
    // strtoull sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
    // The last test matters where a pointer is narrower than unsigned long long. On failure the
    // caller's handle is left untouched.
    if (errno != 0 || *end != '\0' || value == 0 || value > UINTPTR_MAX) return false;
    handle = static_cast<std::uintptr_t>(value);
    return true;
}

// Builds a fresh result, so an action or window already read is dropped: after "/c 12 x" the
// window is 0.
TScrCommandLine Error(const std::string& cause) {
    TScrCommandLine line;
    line.action = TScrCommandLine::UsageError;
    line.text = cause + "; a screen saver takes /s, /p HWND, /c or /a";
    return line;
}

} // namespace

bool IsScreenSaverPath(const std::string& path) {
    // A shorter path would make size() - 4 wrap round and substr throw.
    if (path.size() < 4) return false;
    const std::string tail = path.substr(path.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 's' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'c' && std::tolower(static_cast<unsigned char>(tail[3])) == 'r';
}

bool IsScreenSaverSwitch(const char* word) {
    // Tested left to right, so reading stops at the terminating zero. /c:123 passes and /cx does
    // not; what follows the colon is not looked at.
    if (word[0] != '/' || !word[1] || (word[2] && word[2] != ':')) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
    return letter == 's' || letter == 'p' || letter == 'c' || letter == 'a';
}

TScrCommandLine ReadScrCommandLine(int argc, const char* const* argv) {
    TScrCommandLine line;
    if (argc < 2) return line; // no argument: Settings
    const std::string first = argv[1];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return Error("unrecognized argument " + Quoted(first));
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
    // The handle: after a colon, or the next word.
    std::string handle;
    bool handleGiven = false, extra = false;
    if (first.size() > 2) {
        if (first[2] != ':') return Error("unrecognized argument " + Quoted(first));
        // "/c:" gives an empty handle that still counts as given, so ReadHandle refuses it.
        handle = first.substr(3);
        handleGiven = true;
        extra = argc > 2;
    } else if (argc > 2) {
        handle = argv[2];
        handleGiven = true;
        extra = argc > 3;
    }
    switch (letter) {
    case 's':
        // Covers surplus words too, since extra is set only when a handle was given.
        if (handleGiven) return Error("unrecognized argument " + Quoted(handle));
        line.action = TScrCommandLine::Saver;
        return line;
    case 'p':
        if (!handleGiven || !ReadHandle(handle, line.window))
            return Error("/p needs the handle of the window to show the preview in");
        // Names the last word: "/p 12 a b" reports 'b'.
        if (extra) return Error("unrecognized argument " + Quoted(argv[argc - 1]));
        line.action = TScrCommandLine::Preview;
        return line;
    case 'c':
    case 'a':
        line.action = letter == 'c' ? TScrCommandLine::Settings : TScrCommandLine::Password;
        if (handleGiven && !ReadHandle(handle, line.window)) return Error("unrecognized argument " + Quoted(handle));
        if (extra) return Error("unrecognized argument " + Quoted(argv[argc - 1]));
        return line;
    default:
        return Error("unrecognized argument " + Quoted(first));
    }
}
