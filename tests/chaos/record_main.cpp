// The program as it ships (SDL's backend on Linux, Windows' own on Windows), plus a record of every
// event its form is handed, written to the file given as a replay script, a line at a time and
// flushed, so that a checkpoint can replay it while the program runs. At the end the record holds every axis as "# axes ..." comments, in
// the replay tool's --axes format.
//   quorvelantis-record RECORD
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "EventRecord.h"
#include "app/Unit1.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "platform/QueuedBackend.h"
#ifdef _WIN32
#include "platform/win32/Win32Backend.h"
#else
#include "platform/sdl/SdlBackend.h"
#endif

namespace {

// The shipped backend, and the record's file: not inherited by anything the program starts; on
// Windows binary, so that lines end in LF as the replay tool on Linux reads them.
#ifdef _WIN32
std::unique_ptr<TBackend> ShippedBackend() { return MakeWin32Backend(); }
std::FILE* OpenRecord(const char* path) { return std::fopen(path, "wbN"); }
#else
std::unique_ptr<TBackend> ShippedBackend() { return MakeSdlBackend(); }
std::FILE* OpenRecord(const char* path) { return std::fopen(path, "we"); }
#endif

unsigned bits(float f) {
    unsigned u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvelantis-record RECORD\n");
        return 2;
    }
    std::FILE* out = OpenRecord(argv[1]);
    if (!out) {
        std::fprintf(stderr, "quorvelantis-record: cannot create %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    int writeError = 0;
    TEventRecord record([&](const std::string& line) {
        if (writeError) return;
        if (std::fprintf(out, "%s\n", line.c_str()) < 0 || std::fflush(out) != 0) writeError = errno ? errno : EIO;
    });

    auto backend = ShippedBackend();
    TQueuedBackend* queued = dynamic_cast<TQueuedBackend*>(backend.get());
    if (!queued) {
        std::fprintf(stderr, "quorvelantis-record: the backend hands its events on no queue\n");
        return 2;
    }
    queued->OnHanded = [&](const TBackendEvent& e) {
        // The size the form was built for, which it read before the first event.
        if (!record.Started()) record.Start(screenWidth, screenHeight);
        record.Handed(e, queued->ScreenWidth(), queued->ScreenHeight());
    };
    const int status = RunProgram(*backend, [&] {
        const int entryStatus = QuorvelantisMain();
        if (!record.Started()) record.Start(screenWidth, screenHeight);
        char axis[80];
        for (int i = 0; i < familyCount; ++i)
            for (int j = 0; j < families[i].count; ++j) {
                const Vector3& a = families[i].axes[j];
                std::snprintf(axis, sizeof axis, "axes %d %d %08X %08X %08X", i, j, bits(a.x), bits(a.y), bits(a.z));
                record.Comment(axis);
            }
        return entryStatus;
    });
    record.Flush();
    if (std::fclose(out) != 0 && !writeError) writeError = errno ? errno : EIO;
    if (writeError) {
        std::fprintf(stderr, "quorvelantis-record: cannot write %s: %s\n", argv[1], std::strerror(writeError));
        return status ? status : 3;
    }
    return status;
}
