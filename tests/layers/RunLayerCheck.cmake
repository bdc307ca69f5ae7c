# cmake -DTREE=<tree> -DWORK=<folder> -DCMAKE_DIR=<project cmake folder> -DUPWARD=ON|OFF -DSYSTEM_CALL=ON|OFF
#       [-DEXPECT=<text>] -P RunLayerCheck.cmake
# Configures the tree and builds its libraries. Without EXPECT the build must pass; with it
# the build must fail and print EXPECT.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${TREE} -B ${WORK} -G Ninja
                        -DFORMWRIGHT_CMAKE_DIR=${CMAKE_DIR} -DFW_UPWARD=${UPWARD} -DFW_SYSTEM_CALL=${SYSTEM_CALL}
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the tree did not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT DEFINED EXPECT)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "the build failed:\n${out}")
  endif()
else()
  if(built EQUAL 0)
    message(FATAL_ERROR "the build passed; expected it to fail with \"${EXPECT}\":\n${out}")
  endif()
  string(FIND "${out}" "${EXPECT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the build failed without \"${EXPECT}\":\n${out}")
  endif()
  string(FIND "${out}" "fw_top may not include" top_refused)
  if(NOT top_refused EQUAL -1)
    message(FATAL_ERROR "an include through a linked library was refused:\n${out}")
  endif()
endif()
