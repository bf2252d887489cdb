#include "theme/engine_host.h"

#include "theme/call_restoring_stack.h"

namespace theme {
namespace {

// The engine's hue, saturation and brightness adjustment: a full turn of
// hue, no change of saturation or brightness.
constexpr uintptr_t kHue = 360;
constexpr uintptr_t kSaturation = 0;
constexpr uintptr_t kBrightness = 0;

}  // namespace

InMemoryLibrary& Engine() {
  static InMemoryLibrary engine;
  return engine;
}

void LoadEngine(std::string_view image) {
  if (!image.empty()) Engine().Load(image.data(), image.size());
}

void Attach(std::string_view skinData) {
  uintptr_t attach = Engine().ExportAddress("SkinH_AttachRes");
  if (!attach || skinData.empty()) return;
  // Skin data, its length, no password, the adjustment, four reserved zeros.
  const uintptr_t arguments[10] = {reinterpret_cast<uintptr_t>(skinData.data()), skinData.size(), 0, kHue,
                                   kSaturation, kBrightness, 0, 0, 0, 0};
  CallRestoringStack(attach, arguments, 10);
}

}  // namespace theme
