/*
 * Reads the environment afresh on each call, keeping no state, and turns one variable's exact text
 * into true, false or an exception.
 */
#include "switches.h"

#include <glib.h>

#include <stdexcept>
#include <string>

namespace spokelet_test {

bool switched_on(const char *name)
{
    const char *value = g_getenv(name);
    // An unset variable gives null, which std::string must not be built from.
    const std::string set = value == nullptr ? "" : value;
    if (set.empty() || set == "0") {
        return false;
    }
    if (set == "1") {
        return true;
    }
    // The comparison is exact, so "01" or "1 " ends here too.
    throw std::invalid_argument(std::string(name) + " is '" + set +
                                "': it is on for 1 alone, and off where it is 0, empty or unset");
}

}  // namespace spokelet_test
