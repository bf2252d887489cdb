#include "skin/skin_attachment.h"

#include <string_view>

#include "core/resource_data.h"
#include "resources/resource_ids.h"
#include "skin/call_restoring_stack.h"

namespace skin {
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

void LoadEngine() {
  std::string_view image = resource_data::Bytes(IDR_SKIN_ENGINE);
  if (!image.empty()) Engine().Load(image.data(), image.size());
}

void AttachSkin() {
  uintptr_t attach = Engine().ExportAddress("SkinH_AttachRes");
  std::string_view data = resource_data::Bytes(IDR_SKIN_DATA);
  if (!attach || data.empty()) return;
  // Skin data, its length, no password, the adjustment, four reserved zeros.
  const uintptr_t arguments[10] = {reinterpret_cast<uintptr_t>(data.data()), data.size(), 0, kHue, kSaturation,
                                   kBrightness, 0, 0, 0, 0};
  CallRestoringStack(attach, arguments, 10);
}

}  // namespace skin
