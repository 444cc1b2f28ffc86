// The suite's switches, variables that turn something on:
// SPOKELET_REPORT, SPOKELET_REBASELINE and SPOKELET_REFERENCE_REQUIRED.
// Each is on for "1" alone, and off where it is unset, empty or "0".  Any
// other value is refused, so that "yes" or "true" turns nothing on or off
// unseen: switched_on() throws, and the test that asked fails, saying so.
#ifndef SPOKELET_TESTS_SWITCHES_H
#define SPOKELET_TESTS_SWITCHES_H

namespace spokelet_test {

bool switched_on(const char *name);

}  // namespace spokelet_test

#endif
