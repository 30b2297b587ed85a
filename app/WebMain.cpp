// Runs the program on a page's canvas (the browser build); index.html?saver turns by itself.
#include "app/Unit1.h"
#include "platform/web/WebBackend.h"

int main() {
    auto backend = MakeWebBackend(PageAsksForSaver());
    return RunProgram(*backend, QuorvelantisMain);
}
