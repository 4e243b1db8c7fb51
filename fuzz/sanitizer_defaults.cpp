// AddressSanitizer's defaults for every fuzz target, under what
// ASAN_OPTIONS says (which overrides them). An allocation's stack costs
// more than the rest of an execution in the live-source targets: the
// runs keep none (malloc_context_size=0), and a finding is run again with
// the stack (ASAN_OPTIONS=malloc_context_size=30), as is the leak check
// of fuzz/run-fuzzers.sh.
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }
