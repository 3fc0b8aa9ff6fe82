# Turns a binary firmware image into a list of byte literals for the build.
file(SIZE "${IN}" _size)
if(NOT _size EQUAL 67308)
  message(FATAL_ERROR "${IN}: ${_size} bytes, a SerDes firmware image has 67308")
endif()
file(READ "${IN}" _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
file(WRITE "${OUT}" "${_bytes}\n")
