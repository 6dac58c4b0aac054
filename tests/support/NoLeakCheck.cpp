// Linked into the programs that draw with GL. Mesa's software GL keeps
// process-lifetime allocations whose stacks the sanitizer cannot read (its
// shader JIT deadlocks against the slow unwinder that would read them), so a
// sanitizer build checks these programs for memory errors but not for leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
