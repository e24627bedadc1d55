// SDL's video start-up opens the session bus, and libdbus keeps one buffer for the
// life of the process; that is the system library's, not ours. LeakSanitizer reads
// this from the executable only, so each program that starts SDL video links it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
