#include "platform/sdl/wayland/XkbShare.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What an object was made from; the object holds a reference to its context, so a kept context is
// never freed and its address never reused while it is here.
struct Input {
    xkb_context* context;
    std::string text; // the map's text, or the locale's name
    int format, flags;
    bool operator==(const Input& o) const {
        return context == o.context && format == o.format && flags == o.flags && text == o.text;
    }
};

// The objects kept, each with a reference of its own. Guarded, though SDL calls from its event
// dispatch on the main thread: the constructors are any caller's in the process.
template <class Object>
class Shelf {
public:
    // The object made from `input` before, with a new reference; else make()'s, kept while there
    // is room.
    template <class Make, class Ref>
    Object* Get(Input input, Make make, Ref ref) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const Kept& k : kept_)
            if (k.input == input) return ref(k.object);
        Object* made = make();
        if (made && kept_.size() < kXkbSharedMost) kept_.push_back({std::move(input), ref(made)});
        return made;
    }

private:
    struct Kept {
        Input input;
        Object* object;
    };
    std::mutex mutex_;
    std::vector<Kept> kept_;
};

// Never destroyed: the kept objects last as long as the process, reachable to the leak checker.
template <class Object>
Shelf<Object>& ShelfOf() {
    static Shelf<Object>& shelf = *new Shelf<Object>;
    return shelf;
}

// libxkbcommon's own function of that name, the next definition after ours.
template <class Function>
Function* Library(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) std::fprintf(stderr, "No %s in libxkbcommon to compile with: %s\n", name, dlerror());
    return reinterpret_cast<Function*>(found);
}

} // namespace

// Exported from the executable (CMakeLists.txt), so that libSDL2's calls bind to these; visible
// whatever the build's default, since a hidden symbol is never exported.
#define QV_EXPORTED __attribute__((visibility("default")))

QV_EXPORTED xkb_keymap* xkb_keymap_new_from_string(xkb_context* context, const char* string,
                                                   xkb_keymap_format format, xkb_keymap_compile_flags flags) {
    static auto* const compile =
        Library<decltype(xkb_keymap_new_from_string)>("xkb_keymap_new_from_string");
    if (!compile) return nullptr;
    if (!context || !string) return compile(context, string, format, flags);
    return ShelfOf<xkb_keymap>().Get(
        Input{context, string, format, flags}, [&] { return compile(context, string, format, flags); },
        xkb_keymap_ref);
}

QV_EXPORTED xkb_compose_table* xkb_compose_table_new_from_locale(xkb_context* context, const char* locale,
                                                                 xkb_compose_compile_flags flags) {
    static auto* const compile =
        Library<decltype(xkb_compose_table_new_from_locale)>("xkb_compose_table_new_from_locale");
    if (!compile) return nullptr;
    if (!context || !locale) return compile(context, locale, flags);
    return ShelfOf<xkb_compose_table>().Get(
        Input{context, locale, 0, flags}, [&] { return compile(context, locale, flags); },
        xkb_compose_table_ref);
}
