// Pixel arithmetic for display scale: sizes are designed at 96 dots per inch
// and scaled to a window's DPI. No Windows API, so it builds natively too.
#pragma once

namespace dpi {

inline constexpr int kDesignDpi = 96;

// `value` pixels at `from` DPI as pixels at `to` DPI, rounded half away from
// zero as MulDiv does (so 96 → 96 is exact and a negative font height keeps its
// sign). A DPI of 0 or less is taken as the design DPI.
constexpr int Rescale(int value, int from, int to) {
  if (from <= 0) from = kDesignDpi;
  if (to <= 0) to = kDesignDpi;
  if (from == to) return value;
  long long product = static_cast<long long>(value) * to;
  long long half = from / 2;
  long long result = product >= 0 ? (product + half) / from : -((-product + half) / from);
  return static_cast<int>(result);
}

// A size designed at 96 DPI, at `dpi`.
constexpr int Scale(int value, int dpi) { return Rescale(value, kDesignDpi, dpi); }

}  // namespace dpi
