#include "console/answer_input.hpp"

#include "frame/runtime.hpp"

namespace kax {

void read_answer(Runtime& rt, std::string& variable) {
    print_byte(rt, '?');
    print_byte(rt, ' ');
    variable.clear();
    new_line(rt);
}

}  // namespace kax
