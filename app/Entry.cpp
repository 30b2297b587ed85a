#include "app/Unit1.h"

int QuorvelantisMain() {
    // The message says why; the status must say that it failed.
    try {
        Application->Initialize();
        Application->CreateForm(f);
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(&e);
        return 1;
    } catch (...) {
        Application->ShowException(nullptr);
        return 1;
    }
    return 0;
}
