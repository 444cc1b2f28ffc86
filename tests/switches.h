// The suite's switches, variables that turn something on.  Each is on for
// "1" alone, and off where it is unset, empty or "0"; any other value is
// refused, so that "yes" or "true" turns nothing on or off unseen.  The
// suite's main reads them all before any test runs, and a value refused
// stops the run there, in a line that names the switch, the value and the
// values it takes (main.cpp); CTest runs that reading first, as a test
// that every other test needs.
#ifndef SPOKELET_TESTS_SWITCHES_H
#define SPOKELET_TESTS_SWITCHES_H

#include <array>
#include <string>

namespace spokelet_test {

constexpr std::array<const char *, 3> switches = {
    "SPOKELET_REPORT",              // write the report when every check passes too
    "SPOKELET_REBASELINE",          // write the reference of the stack in use
    "SPOKELET_REFERENCE_REQUIRED",  // a reference kept for another drawing fails
};

// Whether the switch is on.  Throws std::invalid_argument, saying why,
// where its value is refused, and std::logic_error for a name that is not
// one of the switches.
bool switched_on(const char *name);

// What the switches' values are refused for, a line each; empty where
// every value is taken.
std::string refused_switches();

}  // namespace spokelet_test

#endif
