# The libFuzzer targets, each with its saved corpus in fuzz/corpus/<target>/. Read by fuzz/CMakeLists.txt and by
# the tests that run every target over its corpus.
set(VENDROX_FUZZ_TARGETS
    fuzz_raw_entry
    fuzz_form_dates
    fuzz_score_input
    fuzz_settings
    fuzz_quenmar_values
    fuzz_quenmar_draw
)
