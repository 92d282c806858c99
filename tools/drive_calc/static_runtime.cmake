# The driver is a short-lived process measured by its resident set. Shared libraries are mapped,
# relocated and initialised whole (libcrypto alone about 3.4 MB resident); linked statically, only
# the members the driver uses are in the program. Sanitizer and fuzzing builds keep the shared
# runtime, which the sanitizers need.
find_library(QV_CRYPTO_STATIC NAMES libcrypto.a)
if(QV_CRYPTO_STATIC AND NOT QV_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  # The archive comes before the shared library on the link line, so it resolves every symbol,
  # and --as-needed then leaves the shared library out of the program.
  target_link_libraries(drive_calc PRIVATE quorvane_belt_data ${QV_CRYPTO_STATIC})
  target_link_options(drive_calc PRIVATE -Wl,--as-needed -static-libstdc++ -static-libgcc)
endif()
