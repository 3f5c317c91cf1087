# One jobtool statistics or filter scenario, run by ctest:
#   cmake -DCASE=stats|filters|refusals -DJOBTOOL=... -DJOBS=... -DEXPECTED=... -P jobtool_case.cmake

function(run_jobtool out_var err_var result_var)
  execute_process(COMMAND ${JOBTOOL} ${ARGN}
    WORKING_DIRECTORY ${JOBS}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
  set(${result_var} "${result}" PARENT_SCOPE)
endfunction()

# The statistics JSON must be exactly the expected text.
function(expect_stats file expected_file)
  run_jobtool(out err result stats ${file})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "jobtool stats ${file} failed (${result}): ${err}")
  endif()
  file(READ ${EXPECTED}/${expected_file} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "jobtool stats ${file} printed\n${out}\ninstead of\n${expected}")
  endif()
endfunction()

# Filters small.job into OUT, then compares the statistics of the result.
function(expect_filtered out_file expected_file)
  file(REMOVE ${JOBS}/${out_file})
  run_jobtool(out err result filter ${ARGN} small.job ${out_file})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "jobtool filter ${ARGN} failed (${result}): ${err}")
  endif()
  expect_stats(${out_file} ${expected_file})
endfunction()

function(expect_usage)
  run_jobtool(out err result ${ARGN})
  if(NOT result EQUAL 2)
    message(FATAL_ERROR "jobtool ${ARGN} was not refused as a usage error (${result})")
  endif()
endfunction()

if(CASE STREQUAL "stats")
  expect_stats(small.job small_stats.json)
  # Without a good point there is no height to give: null, not 0.
  expect_stats(all_bad.job all_bad_stats.json)
elseif(CASE STREQUAL "filters")
  # The bad point is filled with the median of 2, 3 and 5.
  expect_filtered(median.job median_bad_stats.json median 3 1 bad)
  # SNR 10 falls out; the bad point was bad already.
  expect_filtered(snr.job snr_stats.json snr 15 100)
  expect_filtered(total.job total_stats.json total 150 450)
  # Two passes of the 3 x 3 average equal two single passes.
  expect_filtered(twice.job average_twice_stats.json average 3 2 all)
  run_jobtool(out err result filter average 3 1 all small.job twice_once.job)
  run_jobtool(out err result filter average 3 1 all twice_once.job twice_again.job)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${JOBS}/twice.job ${JOBS}/twice_again.job RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "two passes differ from two single passes")
  endif()
elseif(CASE STREQUAL "refusals")
  expect_usage(filter average 4 1 all small.job never.job)
  expect_usage(filter median 3 11 all small.job never.job)
  expect_usage(filter median 3 1 some small.job never.job)
  expect_usage(filter snr 10 256 small.job never.job)
  expect_usage(filter sharpen 1 2 small.job never.job)
  run_jobtool(out err result filter snr 10 100 heights_only.job never.job)
  if(NOT result EQUAL 1 OR NOT err MATCHES "no SNR values")
    message(FATAL_ERROR "an SNR gate on a job without SNR data was not refused (${result}): ${err}")
  endif()
  if(EXISTS ${JOBS}/never.job)
    message(FATAL_ERROR "a refused filter left an output file")
  endif()
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
