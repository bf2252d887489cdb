#include "skin/skin_attachment.h"

#include <windows.h>

#include "resources/resource_ids.h"
#include "skin/call_restoring_stack.h"

namespace skin {
namespace {

// The engine's hue, saturation and brightness adjustment: a full turn of
// hue, no change of saturation or brightness.
constexpr uintptr_t kHue = 360;
constexpr uintptr_t kSaturation = 0;
constexpr uintptr_t kBrightness = 0;

// A resource of the executable; its bytes stay mapped for the whole run.
bool BuiltInBytes(int id, const void*& bytes, DWORD& size) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return false;
  HGLOBAL loaded = LoadResource(nullptr, found);
  size = SizeofResource(nullptr, found);
  bytes = loaded ? LockResource(loaded) : nullptr;
  return bytes != nullptr && size > 0;
}

}  // namespace

InMemoryLibrary& Engine() {
  static InMemoryLibrary engine;
  return engine;
}

void LoadEngine() {
  const void* image;
  DWORD size;
  if (BuiltInBytes(IDR_SKIN_ENGINE, image, size)) Engine().Load(image, size);
}

void AttachSkin() {
  uintptr_t attach = Engine().ExportAddress("SkinH_AttachRes");
  const void* data;
  DWORD size;
  if (!attach || !BuiltInBytes(IDR_SKIN_DATA, data, size)) return;
  // Skin data, its length, no password, the adjustment, four reserved zeros.
  const uintptr_t arguments[10] = {reinterpret_cast<uintptr_t>(data), size, 0, kHue, kSaturation, kBrightness,
                                   0, 0, 0, 0};
  CallRestoringStack(attach, arguments, 10);
}

}  // namespace skin
