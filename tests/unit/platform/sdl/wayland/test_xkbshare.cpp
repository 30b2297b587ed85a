// libxkbcommon's keyboard maps and compose tables through the program's own constructors
// (platform/sdl/wayland/XkbShare.cpp), as SDL calls them at each map the compositor sends: the same
// input gives the object made before and other input another; a kept object outlives its callers'
// references and still works; past the bound each call compiles afresh; the dynamic linker finds
// ours, not the library's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/wayland/XkbShare.h"

namespace {

using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;
Context NewContext() { return {xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref}; }

// One context for the whole process, as SDL has one for its display.
xkb_context* Display() {
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return context;
}

// A layout's map as a compositor sends it: the text libxkbcommon writes (compiled from names, which
// is not one of the shared constructors).
std::string MapText(const char* layout) {
    xkb_rule_names names{};
    names.layout = layout;
    xkb_keymap* keymap = xkb_keymap_new_from_names(Display(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return {};
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string out = text;
    std::free(text);
    xkb_keymap_unref(keymap);
    return out;
}

const std::string& Us() {
    static const std::string text = MapText("us");
    return text;
}

xkb_keymap* Compile(xkb_context* context, const std::string& text) {
    return xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
}

xkb_compose_table* Table(xkb_context* context, const char* locale) {
    return xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
}

TEST(XkbShare, TheSameInputGivesTheObjectMadeBeforeAndOtherInputAnother) {
    const Context other = NewContext();
    const std::string de = MapText("de");
    ASSERT_FALSE(Us().empty());
    ASSERT_FALSE(de.empty());
    xkb_keymap* first = Compile(Display(), Us());
    ASSERT_NE(first, nullptr);
    const struct {
        const char* what;
        xkb_context* context;
        const std::string& text;
        bool same;
    } maps[] = {
        {"the same map's text again", Display(), Us(), true},
        {"another layout's map", Display(), de, false},
        {"the same text in another context", other.get(), Us(), false},
    };
    for (const auto& m : maps) {
        xkb_keymap* again = Compile(m.context, m.text);
        ASSERT_NE(again, nullptr) << m.what;
        EXPECT_EQ(again == first, m.same) << m.what;
        xkb_keymap_unref(again);
    }
    xkb_keymap_unref(first);

    xkb_compose_table* table = Table(Display(), "en_US.UTF-8");
    ASSERT_NE(table, nullptr) << "no compose table for en_US.UTF-8 (package libx11-data)";
    const struct {
        const char* what;
        xkb_context* context;
        const char* locale;
        bool same;
    } tables[] = {
        {"the same locale again", Display(), "en_US.UTF-8", true},
        {"another locale", Display(), "C", false},
        {"the same locale in another context", other.get(), "en_US.UTF-8", false},
    };
    for (const auto& t : tables) {
        xkb_compose_table* again = Table(t.context, t.locale);
        ASSERT_NE(again, nullptr) << t.what;
        EXPECT_EQ(again == table, t.same) << t.what;
        xkb_compose_table_unref(again);
    }
    xkb_compose_table_unref(table);
}

// As SDL would if it freed the map it replaces: every reference the callers were given is
// returned, and the map compiled again must still be whole (the sanitized build sees any use of
// freed memory).
TEST(XkbShare, ASharedObjectOutlivesItsCallersReferencesAndStillWorks) {
    xkb_keymap* a = Compile(Display(), Us());
    xkb_keymap* b = Compile(Display(), Us());
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a, b);
    xkb_keymap_unref(a);
    xkb_keymap_unref(b);
    xkb_keymap* keymap = Compile(Display(), Us());
    ASSERT_NE(keymap, nullptr);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    EXPECT_EQ(text, Us());
    std::free(text);
    xkb_state* state = xkb_state_new(keymap);
    const xkb_keycode_t keyA = 30 + 8; // evdev's KEY_A, in XKB's numbering
    EXPECT_EQ(xkb_state_key_get_one_sym(state, keyA), static_cast<xkb_keysym_t>(XKB_KEY_a));
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);

    xkb_compose_table_unref(Table(Display(), "en_US.UTF-8"));
    xkb_compose_table* table = Table(Display(), "en_US.UTF-8");
    ASSERT_NE(table, nullptr);
    xkb_compose_state* compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
    xkb_compose_table_unref(table);
    xkb_compose_state_feed(compose, XKB_KEY_dead_acute);
    xkb_compose_state_feed(compose, XKB_KEY_e);
    EXPECT_EQ(xkb_compose_state_get_status(compose), XKB_COMPOSE_COMPOSED);
    EXPECT_EQ(xkb_compose_state_get_one_sym(compose), static_cast<xkb_keysym_t>(XKB_KEY_eacute));
    xkb_compose_state_unref(compose);
}

// Made twice from one input each in `count` new contexts: whether each came back the same object.
template <class Object>
std::vector<bool> SharedInNewContexts(std::size_t count, Object* (*make)(xkb_context*),
                                      void (*unref)(Object*)) {
    std::vector<bool> shared;
    for (std::size_t i = 0; i < count; ++i) {
        const Context context = NewContext();
        Object* first = make(context.get());
        Object* second = make(context.get());
        EXPECT_NE(first, nullptr);
        shared.push_back(first && first == second);
        unref(first);
        unref(second);
    }
    return shared;
}

TEST(XkbShare, PastTheBoundEachCallCompilesAfreshAndTheKeptAreStillShared) {
    xkb_keymap* kept = Compile(Display(), Us());
    xkb_compose_table* keptTable = Table(Display(), "C");
    // Whatever this process kept before, the shelf is full after kXkbSharedMost new inputs.
    const std::vector<bool> maps = SharedInNewContexts<xkb_keymap>(
        kXkbSharedMost + 2, [](xkb_context* c) { return Compile(c, Us()); }, &xkb_keymap_unref);
    const std::vector<bool> tables = SharedInNewContexts<xkb_compose_table>(
        kXkbSharedMost + 2, [](xkb_context* c) { return Table(c, "C"); }, &xkb_compose_table_unref);
    for (std::size_t i = kXkbSharedMost; i < kXkbSharedMost + 2; ++i) {
        EXPECT_FALSE(maps[i]) << "map " << i;
        EXPECT_FALSE(tables[i]) << "compose table " << i;
    }
    xkb_keymap* again = Compile(Display(), Us());
    EXPECT_EQ(again, kept);
    xkb_compose_table* tableAgain = Table(Display(), "C");
    EXPECT_EQ(tableAgain, keptTable);
    for (xkb_keymap* k : {kept, again}) xkb_keymap_unref(k);
    for (xkb_compose_table* t : {keptTable, tableAgain}) xkb_compose_table_unref(t);
}

// libSDL2 binds its calls as the dynamic linker finds them: ours must be exported from the program.
TEST(XkbShare, TheDynamicLinkerFindsOursBeforeTheLibrarys) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "xkb_keymap_new_from_string"),
              reinterpret_cast<void*>(&xkb_keymap_new_from_string));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "xkb_compose_table_new_from_locale"),
              reinterpret_cast<void*>(&xkb_compose_table_new_from_locale));
}

} // namespace
