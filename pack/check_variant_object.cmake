# Fails the build when a decoder core compiled for a wider instruction set
# defines a symbol that the linker could share with other objects (an inline
# function or template kept out of line): the linker might pick that copy for
# every caller, and the baseline code would then run instructions the
# processor may lack. Type information (_ZTI, _ZTS: data, which the
# sanitizers' checks emit) is no code and may be shared. Run with -DNM=...
# -DOBJECTS=a.o;b.o.
foreach(object ${OBJECTS})
  execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${object} failed")
  endif()
  string(REGEX MATCHALL "[^\n]* [WVui] [^\n]*" shared "${symbols}")
  list(FILTER shared EXCLUDE REGEX " [WV] _ZT[IS]")
  if(shared)
    message(FATAL_ERROR "${object} defines shared symbols:\n${shared}")
  endif()
endforeach()
