#include "app/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kProgram[] = "quorvelantis";

const char kHelpStart[] =
    "Usage: quorvelantis [OPTION]\n"
    "Shows the great circles of the cube's and the icosahedron's symmetries in\n"
    "stereographic projection, turning, over the whole primary monitor.\n"
    "\n";

const char kHelpSaver[] =
    "As an xscreensaver display mode it turns by itself in a window another program\n"
    "made, at that window's size, takes no input and ends on SIGTERM:\n"
    "      --root            in the window XSCREENSAVER_WINDOW names, or else in the\n"
    "                          root window\n"
    "      --window-id ID    in the X window ID (decimal, or hexadecimal after 0x)\n"
    "xscreensaver's one-dash forms -root and -window-id are taken too.\n"
    "\n";

const char kHelpEnd[] =
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "The pointer away from the centre turns the sphere, a drag with the left button\n"
    "sets the zoom, the keys 1 to 5 show or hide a family of circles, Esc quits.\n";

// An X window's id, in decimal or after 0x in hexadecimal: X ids are 29 bits, and 0 names none.
bool ReadWindowId(const char* word, unsigned long& id) {
    const bool hex = word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* digits = hex ? word + 2 : word;
    if (!std::isxdigit(static_cast<unsigned char>(digits[0])) || (!hex && !std::isdigit(static_cast<unsigned char>(digits[0]))))
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || value == 0 || value > 0x1FFFFFFFull) return false;
    id = static_cast<unsigned long>(value);
    return true;
}

TCommandLine Error(const std::string& cause) { return {TCommandLine::UsageError, UsageErrorText(kProgram, cause)}; }

// The one dash of xscreensaver's own hacks, or two.
bool IsOption(const char* word, const char* name) {
    return word[0] == '-' && (std::strcmp(word + 1, name) == 0 || (word[1] == '-' && std::strcmp(word + 2, name) == 0));
}

// As getopt reads them: options in order, the first one not known ending the reading there; words
// that are not options wait until every option was read, so that --help anywhere still answers.
TCommandLine Read(int argc, const char* const* argv, bool x11, const char* xscreensaverWindow) {
    TCommandLine line;
    bool options = true, root = false;
    const char* given = nullptr; // the window -window-id names
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (options && std::strcmp(word, "--help") == 0) {
            return {TCommandLine::Help, std::string(kHelpStart) + (x11 ? kHelpSaver : "") + kHelpEnd};
        } else if (options && std::strcmp(word, "--version") == 0) {
            return {TCommandLine::Version, VersionText(kProgram)};
        } else if (options && std::strcmp(word, "--") == 0) {
            options = false;
        } else if (options && x11 && IsOption(word, "root")) {
            root = true;
        } else if (options && x11 && IsOption(word, "window-id")) {
            if (i + 1 == argc) return Error(std::string("option ") + Quoted(word) + " requires an argument");
            given = argv[++i];
        } else if (options && x11 && std::strncmp(word, "--window-id=", 12) == 0) {
            given = word + 12;
        } else if (options && word[0] == '-' && word[1] != '\0') {
            return Error("unrecognized option " + Quoted(word));
        } else if (line.action == TCommandLine::Run) {
            line = Error("extra operand " + Quoted(word));
        }
    }
    if (line.action != TCommandLine::Run) return line;
    const bool named = xscreensaverWindow && *xscreensaverWindow;
    if (given) {
        line.saver.kind = TSaverWindow::Id;
        if (!ReadWindowId(given, line.saver.id)) return Error("invalid window id " + Quoted(given));
    } else if (named) {
        line.saver.kind = TSaverWindow::Id;
        if (!ReadWindowId(xscreensaverWindow, line.saver.id))
            return Error("XSCREENSAVER_WINDOW is not a window id: " + Quoted(xscreensaverWindow));
    } else if (root) {
        line.saver.kind = TSaverWindow::Root;
    }
    return line;
}

} // namespace

std::string VersionText(const std::string& program) {
    return program + " " QV_VERSION "\n"
           "Copyright (c) 2026 The Quorvelantis developers\n"
           "MIT License: you may use, copy, change and pass it on under its conditions.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UsageErrorText(const std::string& program, const std::string& cause) {
    return program + ": " + cause + "\nTry '" + program + " --help' for more information.\n";
}

std::string Quoted(const std::string& word) {
    std::string out = "'";
    for (unsigned char c : word) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out + "'";
}

int AnswerCommandLine(const TCommandLine& line, const std::string& program) {
    if (line.action == TCommandLine::UsageError) {
        std::fputs(line.text.c_str(), stderr);
        return line.Status();
    }
    // Help sent to a full disk or a closed pipe is not a success: the flush is where that shows.
    if (std::fputs(line.text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", program.c_str(), std::strerror(errno));
        return 1;
    }
    return line.Status();
}

TCommandLine ReadCommandLine(int argc, const char* const* argv) { return Read(argc, argv, false, nullptr); }

TCommandLine ReadX11CommandLine(int argc, const char* const* argv, const char* xscreensaverWindow) {
    return Read(argc, argv, true, xscreensaverWindow);
}
