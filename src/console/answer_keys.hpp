#pragma once
// The answer line's key table: what each keystroke does to the line.
#include <cstdint>

#include "platform/keys.hpp"
#include "platform/platform.hpp"

namespace kax {

enum class EditAction : uint8_t {
    typed,        // the character goes into the pending group
    ignored,      // no effect at all; the pending group stays pending
    none,         // the pending group is applied, nothing more
    accept,       // Enter
    backspace,    // the byte before the edit position; at 0 the one at it
    del,          // the byte at the edit position
    left,         // one back
    right,        // one on; at the end a space is applied
    home,         // to 0
    end,          // to the end of the text
    word_left,    // to the first character of this or the previous word
    word_right,   // to the first character of the next word
    cut,          // the text ends at the edit position
    erase,        // the text becomes empty
    insert_mode,  // insert mode flips
    tab,          // spaces to the next multiple of 8
    key_line,     // the function-key line flips
    break_key,    // Ctrl+C
    bell,
};

struct KeyRule {
    EditAction action = EditAction::ignored;
    bool ends_insert = false;  // insert mode goes off before the action
};

// The rule for a keystroke of the type-ahead queue.
KeyRule key_rule(const Keystroke& stroke);
// The rule for a byte of a redirected standard input: the character of that value,
// except that 253 is typed like any other byte.
KeyRule stream_byte_rule(uint8_t byte);
// The characters of a redirected standard input that are typed bytes, indexed by the
// character.
const ByteSet& stream_typed_characters();

}  // namespace kax
