/*
 * Feeds a script to the reader in chosen portions and writes out the commands that come back, so
 * that results can be compared as one string.
 */
#include "ScriptText.h"

#include <algorithm>
#include <cstring>
#include <memory>

TScriptReader::ReadBytes TextReads(std::string text, std::function<std::size_t()> most) {
    // The position is shared, so copies of the returned function continue one read. Ten bytes with
    // a limit of 4 come as 4, 4, 2 and then 0.
    auto given = std::make_shared<std::size_t>(0);
    return [text = std::move(text), most = std::move(most), given](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min({size, most(), text.size() - *given});
        std::memcpy(buffer, text.data() + *given, n);
        *given += n;
        return static_cast<long>(n);
    };
}

TScriptReader::ReadBytes TextReads(std::string text, std::size_t most) {
    return TextReads(std::move(text), [most] { return most; });
}

std::string ReadAll(TScriptReader& reader, std::string* error) {
    std::string out, why;
    ScriptCommand c;
    while (reader.Next(c, why))
        out += std::to_string(c.kind) + " " + std::to_string(c.a) + " " + std::to_string(c.b) + "\n";
    if (error) *error = why;
    return out + "error: " + why;
}
