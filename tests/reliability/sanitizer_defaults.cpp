// The sweep tells a crash from a failed run by the signal that ended the
// child. Under AddressSanitizer a crash otherwise ends in exit status 1, so the
// program asks for an abort itself, whether or not ASAN_OPTIONS is set; the
// environment still wins where it names the option. Builds without the
// sanitizer never call this.
extern "C" const char* __asan_default_options() { return "abort_on_error=1"; }
