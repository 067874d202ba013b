// A test that would need gigabytes fails instead of exhausting the machine:
// the address sanitizer ends the process past this resident size.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=2048"; }
