// Address sanitizer options of the platform tests.
//
// Killing a thread unwinds its frames without running their epilogues, so
// the stack redzones of those frames stay poisoned, and the sanitizer's own
// handling of the unwinding (its interceptor of sigaltstack, called on the
// way) then trips over them in the tests that kill a thread inside a
// runtime call.  With locals kept on the sanitizer's fake stack, which also
// catches uses of frames that have returned, the real stack holds no
// redzones.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options() { return "detect_stack_use_after_return=1"; }
#endif
