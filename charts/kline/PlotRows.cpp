#include "charts/kline/PlotRows.h"

#include "formula/FormulaValue.h"
#include "localdata/Records.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The two markers of a missing value.
constexpr double kMissingHigh = 2147483647.0, kMissingLow = -2147483648.0;

#ifdef __SSE2__
// The low 32-bit halves of two pairs of 64-bit lanes, side by side: a's in lanes 0-1, b's in 2-3.
inline __m128i Narrow(__m128d a, __m128d b) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

// floor(u) of four values (two pairs) as the scalar Floor: a truncation, one less where it went up.
// Values between `least` and `most` (whole numbers, well within an int) stay, others are cut to
// them, a NaN gives 0.
inline __m128i FloorWithin(__m128d u0, __m128d u1, __m128d least, __m128d most) {
  // max and min pass a NaN in their second operand through, and it truncates to INT_MIN, which no
  // other value comes near; it never counts as gone up.
  u0 = _mm_min_pd(most, _mm_max_pd(least, u0));
  u1 = _mm_min_pd(most, _mm_max_pd(least, u1));
  const __m128i t0 = _mm_cvttpd_epi32(u0), t1 = _mm_cvttpd_epi32(u1);
  const __m128i up = Narrow(_mm_cmpgt_pd(_mm_cvtepi32_pd(t0), u0), _mm_cmpgt_pd(_mm_cvtepi32_pd(t1), u1));
  const __m128i t = _mm_unpacklo_epi64(t0, t1);
  return _mm_andnot_si128(_mm_cmpeq_epi32(t, _mm_set1_epi32(INT_MIN)), _mm_add_epi32(t, up));
}
#endif

}  // namespace

void PlotRows::Fill(const FormulaValue* values, const int* columns, int n, double scale, int* out) const {
  int i = 0;
#ifdef __SSE2__
  if (!flat && bottom >= top) {
    // The same operations in the same order as operator(): every row comes out the same.
    const __m128d factor = _mm_set1_pd(scale), base = _mm_set1_pd(low), height = _mm_set1_pd(rows),
                  range = _mm_set1_pd(span), half = _mm_set1_pd(0.5), least = _mm_set1_pd(-30000.0),
                  most = _mm_set1_pd(rows + 30000.0), missingHigh = _mm_set1_pd(kMissingHigh),
                  missingLow = _mm_set1_pd(kMissingLow);
    const __m128i last = _mm_set1_epi32(bottom), none = _mm_set1_epi32(kNoRow), zero = _mm_setzero_si128();
    auto uOf = [&](__m128d v) {
      return _mm_add_pd(_mm_div_pd(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(v, factor), base), height), range), half);
    };
    auto drawn = [&](__m128d v) {
      return _mm_and_pd(_mm_cmpeq_pd(v, v), _mm_and_pd(_mm_cmpneq_pd(v, missingHigh), _mm_cmpneq_pd(v, missingLow)));
    };
    for (; i + 4 <= n; i += 4) {
      const __m128d v0 = _mm_loadh_pd(_mm_load_sd(&values[i].value), &values[i + 1].value);
      const __m128d v1 = _mm_loadh_pd(_mm_load_sd(&values[i + 2].value), &values[i + 3].value);
      const __m128i row = _mm_sub_epi32(last, FloorWithin(uOf(v0), uOf(v1), least, most));
      __m128i keep = Narrow(drawn(v0), drawn(v1));
      if (columns)
        keep = _mm_andnot_si128(_mm_cmpgt_epi32(zero, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i))), keep);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_or_si128(_mm_and_si128(keep, row), _mm_andnot_si128(keep, none)));
    }
  }
#endif
  for (; i < n; ++i) {
    const double v = values[i].value;
    out[i] = (!columns || columns[i] >= 0) && IsValue(v) ? (*this)(v * scale) : kNoRow;
  }
}

void PlotRows::FillBars(const KLineRecord* bars, int n, int* out) const {
  int i = 0;
#ifdef __SSE2__
  if (!flat && bottom >= top) {
    // Within the plot: floor(u) between 0 and the plot's rows.
    const __m128d base = _mm_set1_pd(low), height = _mm_set1_pd(rows), range = _mm_set1_pd(span),
                  half = _mm_set1_pd(0.5), least = _mm_setzero_pd(), most = _mm_set1_pd(rows);
    const __m128i last = _mm_set1_epi32(bottom);
    auto uOf = [&](__m128d v) { return _mm_add_pd(_mm_div_pd(_mm_mul_pd(_mm_sub_pd(v, base), height), range), half); };
    for (; i < n; ++i) {
      // Open, high, low and close lie side by side in the record.
      const __m128i prices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bars[i].nOpen));
      const __m128d first = uOf(_mm_cvtepi32_pd(prices));
      const __m128d second = uOf(_mm_cvtepi32_pd(_mm_shuffle_epi32(prices, _MM_SHUFFLE(3, 2, 3, 2))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_sub_epi32(last, FloorWithin(first, second, least, most)));
    }
  }
#endif
  for (; i < n; ++i) {
    const KLineRecord& b = bars[i];
    int* const r = out + 4 * i;
    r[0] = std::clamp((*this)(b.nOpen), top, bottom), r[1] = std::clamp((*this)(b.nHigh), top, bottom);
    r[2] = std::clamp((*this)(b.nLow), top, bottom), r[3] = std::clamp((*this)(b.nClose), top, bottom);
  }
}
