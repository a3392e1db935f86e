// This program makes GL contexts. Mesa's software driver keeps one-time allocations that it never
// frees, and it is unloaded before the leak check runs, so its frames cannot even be named for a
// suppression; leak checking is off here (address checking stays on).
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
