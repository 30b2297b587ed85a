/*
 * Reads and rewrites the calling thread's x87 control word, changing no bits outside the precision
 * and rounding fields.
 */
#include "platform/win32/X87ControlWord.h"

unsigned short X87ControlWord() {
    unsigned short word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

bool X87Exact() {
    const unsigned short word = X87ControlWord();
    return (word & kX87PrecisionMask) == kX87Precision64 && (word & kX87RoundingMask) == kX87RoundNearest;
}

bool MakeX87Exact() {
    const unsigned short word = X87ControlWord();
    // Clears both fields before setting them: 0x027F (53-bit) becomes 0x007F, then 0x037F.
    const unsigned short exact =
        static_cast<unsigned short>((word & ~(kX87PrecisionMask | kX87RoundingMask)) | kX87Precision64 | kX87RoundNearest);
    if (word == exact) return false;
    __asm__ volatile("fldcw %0" : : "m"(exact));
    return true;
}
