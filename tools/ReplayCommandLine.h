// The replay tool's command line: its options, or what --help, --version or a usage error answer.
#pragma once

#include "ScriptRunner.h"
#include "app/CommandLine.h"

// Fills options from the command line; Run when the tool is to replay the script.
TCommandLine ReadReplayCommandLine(int argc, const char* const* argv, ReplayOptions& options);
