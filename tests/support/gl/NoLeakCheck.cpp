// Linked only into test programs that open GL contexts: Mesa's software drivers are unloaded at
// exit and leave allocations no stack can be named for, so leak checking is off there. Address
// and undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
