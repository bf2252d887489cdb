// The skin description read by the skin engine: a small text format of our
// own, "key = value" lines under the first line "MUMIAN-SKIN 1", colours as
// #RRGGBB, lines starting with ';' are comments. Keys not given keep the
// built-in light look; unknown keys are ignored.
//
// Built into the engine library, which has no C or C++ runtime: no
// allocation, no library calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace theme_engine {

// Colours in the system's 0x00BBGGRR order.
struct Palette {
  uint32_t window;          // background of windows and dialogs
  uint32_t text;
  uint32_t mutedText;       // disabled text
  uint32_t border;
  uint32_t accent;          // default button, focus
  uint32_t accentHover;
  uint32_t accentPressed;
  uint32_t accentText;
  uint32_t button;
  uint32_t buttonHover;
  uint32_t buttonPressed;
  uint32_t buttonText;
  uint32_t header;          // list column headers
  uint32_t headerText;
  uint32_t list;
  uint32_t listAlternate;   // every second row
  uint32_t listText;
  uint32_t selection;
  uint32_t selectionText;
  uint32_t status;
  uint32_t statusText;
  uint32_t menu;
  uint32_t edit;
  uint32_t editText;
};

struct SkinDescription {
  Palette palette;
  int cornerRadius;         // of buttons, in pixels (0 to 12)
};

// The built-in look that the description's keys override.
SkinDescription DefaultSkin();

// false: not a skin description (the engine then leaves the system look).
bool ParseSkin(const uint8_t* data, size_t size, SkinDescription& skin);

// Turns the hue by `hue` degrees (360 is a full turn), changes saturation and
// brightness by `saturation` and `brightness` percent (-100 to 100).
uint32_t AdjustColour(uint32_t colour, int hue, int saturation, int brightness);
void AdjustPalette(Palette& palette, int hue, int saturation, int brightness);

}  // namespace theme_engine
