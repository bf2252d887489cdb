/*
 * Turns the bytes of a skin description into colours and a corner radius, and shifts those colours
 * on request. ParseSkin starts from DefaultSkin, cuts the input into trimmed views and stores
 * recognised colours through a table of keys. AdjustPalette walks the same table and sends each
 * colour through HSL and back. A palette field therefore needs a table entry both to be set by a
 * skin and to be shifted.
 */
#include "theme/engine/theme_description.h"

namespace theme_engine {
namespace {

// Red goes in the low byte: Rgb(0x2F, 0x7D, 0xE1) gives 0x00E17D2F. Arguments above 255 would
// spill into the next channel.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// A view into the caller's bytes with no terminating zero, so the length must be checked before a
// byte is read.
struct Text {
  const uint8_t* p;
  size_t n;
};

bool Equals(Text t, const char* s) {
  size_t i = 0;
  for (; s[i]; ++i) {
    if (i >= t.n || t.p[i] != static_cast<uint8_t>(s[i])) return false;
  }
  // Rejects text that merely begins with s: "textual" against "text" gets here with i = 4 and n =
  // 7.
  return i == t.n;
}

Text Trim(Text t) {
  while (t.n > 0 && (t.p[0] == ' ' || t.p[0] == '\t')) ++t.p, --t.n;
  while (t.n > 0 && (t.p[t.n - 1] == ' ' || t.p[t.n - 1] == '\t' || t.p[t.n - 1] == '\r')) --t.n;
  return t;
}

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseColour(Text t, uint32_t& colour) {
  // The exact length makes the reads up to index 6 below valid.
  if (t.n != 7 || t.p[0] != '#') return false;
  uint32_t v[6];
  for (int i = 0; i < 6; ++i) {
    int d = HexDigit(t.p[1 + i]);
    if (d < 0) return false;
    v[i] = static_cast<uint32_t>(d);
  }
  colour = Rgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
  return true;
}

bool ParseSmallNumber(Text t, int& number) {
  // Three digits keep v at 999 or less, so it cannot overflow. A sign is refused as a non-digit.
  if (t.n == 0 || t.n > 3) return false;
  int v = 0;
  for (size_t i = 0; i < t.n; ++i) {
    if (t.p[i] < '0' || t.p[i] > '9') return false;
    v = v * 10 + (t.p[i] - '0');
  }
  number = v;
  return true;
}

struct ColourKey {
  const char* key;
  uint32_t Palette::*field;
};

constexpr ColourKey kColourKeys[] = {
    {"window", &Palette::window},
    {"text", &Palette::text},
    {"text.muted", &Palette::mutedText},
    {"border", &Palette::border},
    {"accent", &Palette::accent},
    {"accent.hover", &Palette::accentHover},
    {"accent.pressed", &Palette::accentPressed},
    {"accent.text", &Palette::accentText},
    {"button", &Palette::button},
    {"button.hover", &Palette::buttonHover},
    {"button.pressed", &Palette::buttonPressed},
    {"button.text", &Palette::buttonText},
    {"header", &Palette::header},
    {"header.text", &Palette::headerText},
    {"list", &Palette::list},
    {"list.alternate", &Palette::listAlternate},
    {"list.text", &Palette::listText},
    {"selection", &Palette::selection},
    {"selection.text", &Palette::selectionText},
    {"status", &Palette::status},
    {"status.text", &Palette::statusText},
    {"menu", &Palette::menu},
    {"edit", &Palette::edit},
    {"edit.text", &Palette::editText},
};

// Hue in degrees, saturation and lightness from 0 to 1.
struct Hsl {
  float h, s, l;
};

float Channel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

Hsl ToHsl(uint32_t colour) {
  float r = Channel(colour, 0), g = Channel(colour, 8), b = Channel(colour, 16);
  float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  Hsl c = {0.0f, 0.0f, (max + min) / 2.0f};
  float d = max - min;
  // Greys leave here with hue and saturation 0, before the divisions by d.
  if (d <= 0.0f) return c;
  c.s = c.l > 0.5f ? d / (2.0f - max - min) : d / (max + min);
  if (max == r) {
    // The added 6 keeps the hue from going negative: r = 1, g = 0, b = 0.5 gives 5.5, or 330
    // degrees.
    c.h = (g - b) / d + (g < b ? 6.0f : 0.0f);
  } else if (max == g) {
    c.h = (b - r) / d + 2.0f;
  } else {
    c.h = (r - g) / d + 4.0f;
  }
  c.h *= 60.0f;
  return c;
}

// Here t is a fraction of a full turn. FromHsl passes at most a third beyond either end, so one
// wrap is enough.
float HueToChannel(float p, float q, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
  return p;
}

uint32_t Byte(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

uint32_t FromHsl(Hsl c) {
  if (c.s <= 0.0f) return Rgb(Byte(c.l), Byte(c.l), Byte(c.l));
  // q is the highest channel value and p the lowest, with l halfway between: s = 1 and l = 0.5
  // give q = 1 and p = 0.
  float q = c.l < 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
  float p = 2.0f * c.l - q;
  float h = c.h / 360.0f;
  return Rgb(Byte(HueToChannel(p, q, h + 1.0f / 3.0f)), Byte(HueToChannel(p, q, h)),
             Byte(HueToChannel(p, q, h - 1.0f / 3.0f)));
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

int ClampPercent(int v) { return v < -100 ? -100 : (v > 100 ? 100 : v); }

}  // namespace

SkinDescription DefaultSkin() {
  // Zeroed first, so a colour not assigned below would be black.
  SkinDescription s = {};
  Palette& p = s.palette;
  p.window = Rgb(0xF4, 0xF6, 0xF9);
  p.text = Rgb(0x1F, 0x29, 0x37);
  p.mutedText = Rgb(0x9A, 0xA3, 0xAF);
  p.border = Rgb(0xD5, 0xDB, 0xE3);
  p.accent = Rgb(0x2F, 0x7D, 0xE1);
  p.accentHover = Rgb(0x4A, 0x90, 0xEA);
  p.accentPressed = Rgb(0x22, 0x66, 0xC2);
  p.accentText = Rgb(0xFF, 0xFF, 0xFF);
  p.button = Rgb(0xFF, 0xFF, 0xFF);
  p.buttonHover = Rgb(0xEC, 0xF3, 0xFD);
  p.buttonPressed = Rgb(0xDB, 0xE8, 0xFA);
  p.buttonText = Rgb(0x1F, 0x29, 0x37);
  p.header = Rgb(0xEA, 0xEE, 0xF3);
  p.headerText = Rgb(0x4B, 0x55, 0x63);
  p.list = Rgb(0xFF, 0xFF, 0xFF);
  p.listAlternate = Rgb(0xF7, 0xF9, 0xFC);
  p.listText = Rgb(0x1F, 0x29, 0x37);
  p.selection = Rgb(0xD6, 0xE6, 0xFB);
  p.selectionText = Rgb(0x10, 0x2A, 0x4C);
  p.status = Rgb(0x2F, 0x7D, 0xE1);
  p.statusText = Rgb(0xFF, 0xFF, 0xFF);
  p.menu = Rgb(0xFF, 0xFF, 0xFF);
  p.edit = Rgb(0xFF, 0xFF, 0xFF);
  p.editText = Rgb(0x1F, 0x29, 0x37);
  s.cornerRadius = 4;
  return s;
}

bool ParseSkin(const uint8_t* data, size_t size, SkinDescription& skin) {
  if (!data) return false;
  // Parsing fills a local copy, so the caller's skin is unchanged when the result is false.
  SkinDescription s = DefaultSkin();
  bool headerSeen = false;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    Text line = Trim({data + at, end - at});
    // Without a final newline this passes size, which also ends the loop.
    at = end + 1;
    if (line.n == 0 || line.p[0] == ';') continue;
    if (!headerSeen) {
      if (!Equals(line, "MUMIAN-SKIN 1")) return false;
      headerSeen = true;
      continue;
    }
    size_t eq = 0;
    while (eq < line.n && line.p[eq] != '=') ++eq;
    if (eq == line.n) continue;
    Text key = Trim({line.p, eq});
    Text value = Trim({line.p + eq + 1, line.n - eq - 1});
    if (Equals(key, "radius")) {
      int r;
      // A radius of 40 becomes 12, while "1000" or "-1" is refused and keeps the earlier value.
      if (ParseSmallNumber(value, r)) s.cornerRadius = r > 12 ? 12 : r;
      continue;
    }
    for (const ColourKey& k : kColourKeys) {
      uint32_t colour;
      // A malformed colour keeps the earlier value; of repeated keys, the last valid one wins.
      if (Equals(key, k.key) && ParseColour(value, colour)) s.palette.*k.field = colour;
    }
  }
  if (!headerSeen) return false;
  skin = s;
  return true;
}

uint32_t AdjustColour(uint32_t colour, int hue, int saturation, int brightness) {
  Hsl c = ToHsl(colour);
  // The remainder keeps its sign (-390 gives -30), so a single correction by 360 in either
  // direction suffices.
  int turn = hue % 360;
  c.h += static_cast<float>(turn);
  if (c.h >= 360.0f) c.h -= 360.0f;
  if (c.h < 0.0f) c.h += 360.0f;
  c.s = Clamp01(c.s * static_cast<float>(100 + ClampPercent(saturation)) / 100.0f);
  float b = static_cast<float>(ClampPercent(brightness)) / 100.0f;
  // Positive values move towards white, negative ones towards black: lightness 0.6 becomes 0.8 at
  // 50 percent and 0.3 at -50.
  c.l = Clamp01(b >= 0.0f ? c.l + (1.0f - c.l) * b : c.l + c.l * b);
  return FromHsl(c);
}

// Works in place, so repeated calls add up.
void AdjustPalette(Palette& palette, int hue, int saturation, int brightness) {
  if (hue % 360 == 0 && saturation == 0 && brightness == 0) return;  // keep colours exact
  for (const ColourKey& k : kColourKeys) {
    palette.*k.field = AdjustColour(palette.*k.field, hue, saturation, brightness);
  }
}

}  // namespace theme_engine
