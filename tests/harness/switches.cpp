/*
 * Reads on/off switches from the environment, strictly: a value is on, off or refused by an
 * exception, and refused_switches gathers those refusals into one text.
 */
#include "harness/switches.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace spokelet_test {

bool switched_on(const char *name)
{
    // The names are compared by content, since equal strings may have different addresses.
    if (std::none_of(switches.begin(), switches.end(),
                     [name](const char *known) { return std::strcmp(known, name) == 0; })) {
        throw std::logic_error(std::string(name) + " is not one of the suite's switches");
    }
    const char *value = g_getenv(name);
    const std::string set = value == nullptr ? "" : value;
    if (set.empty() || set == "0") {
        return false;
    }
    if (set == "1") {
        return true;
    }
    throw std::invalid_argument(std::string(name) + " is '" + set +
                                "': it is on for 1 alone, and off where it is 0, empty or unset");
}

std::string refused_switches()
{
    std::string refused;
    for (const char *name : switches) {
        try {
            // Only the exception matters here; the names come from the list itself, so the
            // logic_error cannot arise.
            switched_on(name);
        } catch (const std::invalid_argument &e) {
            refused += std::string(e.what()) + "\n";
        }
    }
    return refused;
}

}  // namespace spokelet_test
