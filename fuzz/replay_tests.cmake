# Every committed input of every fuzz target replayed by ctest (fuzz/replay_main.cpp
# in place of libFuzzer), with the compiler and sanitizers of this build.
# Included from tests/CMakeLists.txt.
set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
# The differential target builds its inputs with clang's header-only
# FuzzedDataProvider (Debian's clang package ships it).
file(GLOB fuzzed_data_provider_roots /usr/lib/llvm-*/lib/clang/*/include)
find_path(FUZZED_DATA_PROVIDER_DIR fuzzer/FuzzedDataProvider.h PATHS ${fuzzed_data_provider_roots}
          NO_DEFAULT_PATH REQUIRED)
# Only its fuzzer/ folder: clang's own stddef.h and the like beside it are not g++'s.
set(fuzzed_data_provider_root ${PROJECT_BINARY_DIR}/fuzzed-data-provider)
file(MAKE_DIRECTORY ${fuzzed_data_provider_root})
file(CREATE_LINK ${FUZZED_DATA_PROVIDER_DIR}/fuzzer ${fuzzed_data_provider_root}/fuzzer SYMBOLIC)

function(tembrix_fuzz_replay target)
  add_executable(replay_${target} ${fuzz_dir}/${target}.cpp ${fuzz_dir}/replay_main.cpp)
  target_include_directories(replay_${target} PRIVATE ${fuzz_dir})
  target_link_libraries(replay_${target} PRIVATE ${ARGN})
  add_test(NAME FuzzReplay.${target} COMMAND replay_${target} ${fuzz_dir}/corpus/${target})
  set_tests_properties(FuzzReplay.${target} PROPERTIES TIMEOUT 900
                       ENVIRONMENT "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4")
endfunction()

tembrix_fuzz_replay(parameter_fuzz tembrix_parameters tembrix_model tembrix_textio)
tembrix_fuzz_replay(free_format_fuzz tembrix_model tembrix_textio)
tembrix_fuzz_replay(state_file_fuzz tembrix_statefile)
# Whole runs of the program (this build's tembrix2) against the plain model.
tembrix_fuzz_replay(differential_fuzz tembrix_app tembrix_oracles tembrix_initstate tembrix_parameters
                    tembrix_model tembrix_mathfn tembrix_textio)
target_include_directories(replay_differential_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_include_directories(replay_differential_fuzz SYSTEM PRIVATE ${fuzzed_data_provider_root})
target_compile_definitions(replay_differential_fuzz PRIVATE TEMBRIX2_BINARY="$<TARGET_FILE:tembrix2>")
add_dependencies(replay_differential_fuzz tembrix2)

# The solve against the program (this build's tembrix2) on hostile folders.
# Its corpus holds known cases in which the solve's reading differs from the
# run's until the solve reads its inputs through the run's own reader; the
# option leaves this replay out of a build where that is not so yet.
option(TEMBRIX_SOLVE_FUZZ_REPLAY "Replay the solve-against-run fuzz corpus in ctest" ON)
if(TEMBRIX_SOLVE_FUZZ_REPLAY)
  tembrix_fuzz_replay(solve_differential_fuzz tembrix_solve tembrix_parameters tembrix_model tembrix_textio)
  target_include_directories(replay_solve_differential_fuzz SYSTEM PRIVATE ${fuzzed_data_provider_root})
  target_compile_definitions(replay_solve_differential_fuzz PRIVATE TEMBRIX2_BINARY="$<TARGET_FILE:tembrix2>")
  add_dependencies(replay_solve_differential_fuzz tembrix2)
endif()
