#pragma once

// Scans of sixteen bytes of catalogue text at a time, in SSE2 lanes where the processor has them.
// The scalar forms are the reference: they say what each scan answers, and the tests hold the
// lane forms to them.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::TextLanes {

constexpr std::ptrdiff_t kLane = 16;

inline bool isBlank(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The offset of the first byte of at[0, 16) that is not a blank; 16 when all are.
inline unsigned firstNonBlankScalar(const char* at) {
  unsigned i = 0;
  while (i < kLane && isBlank(at[i])) ++i;
  return i;
}

// The offset of the first byte of at[0, 16) that a string's plain run cannot hold: a quote, a
// backslash, a control byte or a byte of a UTF-8 sequence; 16 when there is none.
inline unsigned firstStringStopScalar(const char* at) {
  unsigned i = 0;
  for (; i < kLane; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
  }
  return i;
}

#if defined(__SSE2__)

inline unsigned firstSetBit(int mask) {
  return mask == 0 ? static_cast<unsigned>(kLane)
                   : static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask)));
}

inline unsigned firstNonBlank(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))));
  return firstSetBit(~_mm_movemask_epi8(blank) & 0xFFFF);
}

// As signed bytes, the control bytes and those from 0x80 up are exactly the ones below 0x20.
inline unsigned firstStringStop(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                                    _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
  return firstSetBit(_mm_movemask_epi8(stop));
}

#else

inline unsigned firstNonBlank(const char* at) {
  return firstNonBlankScalar(at);
}

inline unsigned firstStringStop(const char* at) {
  return firstStringStopScalar(at);
}

#endif

}  // namespace quorvane::TextLanes
