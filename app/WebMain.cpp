// Runs the program on a page's canvas (the browser build).
#include "app/Unit1.h"
#include "platform/web/WebBackend.h"

int main() {
    auto backend = MakeWebBackend();
    return RunProgram(*backend, QuorvelantisMain);
}
