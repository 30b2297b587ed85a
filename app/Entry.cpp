#include "app/Unit1.h"

int QuorvelantisMain() {
    try {
        Application->Initialize();
        Application->CreateForm(f);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(&e);
        // The message says why; the status must say that it failed.
        return 1;
    }
    return 0;
}
