// The suite's switches, variables that turn something on, and how a value
// is read; docs/testing.md, "The switches", says what each does and when
// they are read.
#ifndef SPOKELET_TESTS_SWITCHES_H
#define SPOKELET_TESTS_SWITCHES_H

#include <array>
#include <string>

namespace spokelet_test {

constexpr std::array<const char *, 3> switches = {
    "SPOKELET_REPORT",              // write the report when every judgement passes too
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
