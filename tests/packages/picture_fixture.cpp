/*
 * Builds image bytes in memory for tests by two routes. Encode hands pixels to a WIC encoder
 * writing into a memory stream and reads the finished file back, while the two DDS builders append
 * little-endian fields and data to a string behind a header from DdsHeader. Dds32 copies the
 * caller's pixels unchanged; DdsBc3 invents block data from a seeded generator, so equal arguments
 * give equal bytes.
 */
#include "tests/packages/picture_fixture.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <random>

#include "base/win_handles.h"

namespace test_pictures {
namespace {

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

constexpr uint32_t kAlphaPixels = 0x1, kFourCcFlag = 0x4, kRgb = 0x40;

// Magic and header: 128 bytes.
std::string DdsHeader(uint32_t width, uint32_t height, uint32_t mips, uint32_t flags, uint32_t fourCc, uint32_t bits,
                      const uint32_t masks[4]) {
  // The 4 magic bytes stand outside the 124 that the next field gives as the header's size, which
  // together make 128.
  std::string out = "DDS ";
  Put32(out, 124);
  // A mip count of zero leaves out the mip bits both here and in the caps field below, so the two
  // places must change together.
  Put32(out, 0x1007 | (mips ? 0x20000 : 0));
  Put32(out, height);
  Put32(out, width);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, mips);
  out.append(44, '\0');
  Put32(out, 32);
  Put32(out, flags);
  Put32(out, fourCc);
  Put32(out, bits);
  for (int i = 0; i < 4; ++i) Put32(out, masks[i]);
  Put32(out, 0x1000 | (mips ? 0x400008 : 0));
  out.append(16, '\0');
  return out;
}

}  // namespace

Pixels Solid(uint32_t width, uint32_t height, uint32_t argb) {
  return Make(width, height, [argb](uint32_t, uint32_t) { return argb; });
}

std::string Encode(Format format, const Pixels& pixels) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::string result;
  // The lambda lets each failure return early with result still empty, and its COM pointers go out
  // of scope before CoUninitialize runs.
  [&] {
    win::ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.receive())))) {
      return;
    }
    win::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.receive()))) return;
    const GUID& container = format == Format::kPng    ? GUID_ContainerFormatPng
                            : format == Format::kJpeg ? GUID_ContainerFormatJpeg
                                                      : GUID_ContainerFormatBmp;
    win::ComPtr<IWICBitmapEncoder> encoder;
    win::ComPtr<IWICBitmapFrameEncode> frame;
    win::ComPtr<IPropertyBag2> options;
    if (FAILED(factory->CreateEncoder(container, nullptr, encoder.receive())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.receive(), options.receive()))) {
      return;
    }
    if (format == Format::kJpeg && options) {
      PROPBAG2 option = {};
      option.pstrName = const_cast<wchar_t*>(L"ImageQuality");
      VARIANT value;
      VariantInit(&value);
      value.vt = VT_R4;
      value.fltVal = 0.95f;
      options->Write(1, &option, &value);
    }
    // The options have to be written before this call, since Initialize is what consumes them.
    if (FAILED(frame->Initialize(options.get())) || FAILED(frame->SetSize(pixels.width, pixels.height))) return;
    WICPixelFormatGUID wanted = format == Format::kPng ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace the requested format with the nearest one the encoder supports,
    // so the row layout follows what comes back, and formats other than these two fail.
    WICPixelFormatGUID given = wanted;
    if (FAILED(frame->SetPixelFormat(&given))) return;
    const bool alpha = IsEqualGUID(given, GUID_WICPixelFormat32bppBGRA);
    if (!alpha && !IsEqualGUID(given, GUID_WICPixelFormat24bppBGR)) return;
    const uint32_t bytesPerPixel = alpha ? 4 : 3;
    // Rounds each row up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, padded to 16.
    const uint32_t stride = (pixels.width * bytesPerPixel + 3) & ~3u;
    std::vector<uint8_t> rows(size_t{stride} * pixels.height);
    for (uint32_t y = 0; y < pixels.height; ++y) {
      for (uint32_t x = 0; x < pixels.width; ++x) {
        for (uint32_t c = 0; c < bytesPerPixel; ++c) {
          rows[size_t{y} * stride + x * bytesPerPixel + c] = pixels.bgra[(size_t{y} * pixels.width + x) * 4 + c];
        }
      }
    }
    // The frame must be committed before its encoder; only then is the stream complete.
    if (FAILED(frame->WritePixels(pixels.height, stride, static_cast<UINT>(rows.size()), rows.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
      return;
    }
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return;
    // Encoding moved the stream's position, so reading starts with a seek back to the beginning.
    LARGE_INTEGER start = {};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return;
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG got = 0;
    if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)) || got != bytes.size()) return;
    result = std::move(bytes);
  }();
  // Only a successful CoInitializeEx, S_FALSE included, needs a matching CoUninitialize.
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

std::string Dds32(const Pixels& pixels) {
  // Read as a little-endian 32-bit value, the bytes B, G, R, A put blue lowest and alpha highest,
  // which these masks describe.
  const uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  std::string out = DdsHeader(pixels.width, pixels.height, 0, kRgb | kAlphaPixels, 0, 32, masks);
  out.append(reinterpret_cast<const char*>(pixels.bgra.data()), pixels.bgra.size());
  return out;
}

std::string DdsBc3(uint32_t width, uint32_t height, bool mips, uint32_t seed) {
  uint32_t levels = 1;
  if (mips) {
    // Halves the longer side down to 1: 8 × 4 passes 8, 4 and 2, giving 4 levels.
    for (uint32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
  }
  const uint32_t masks[4] = {};
  std::string out = DdsHeader(width, height, mips ? levels : 0, kFourCcFlag, 0x35545844 /* DXT5 */, 0, masks);
  std::mt19937 random(seed);
  for (uint32_t level = 0; level < levels; ++level) {
    const uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
    // Partial blocks count as whole ones, so the 2 × 1 and 1 × 1 levels still take one block each.
    const uint32_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    uint32_t color = random() & 0xFFFF;
    for (uint32_t b = 0; b < blocks; ++b) {
      // Runs of one colour with some noise in the indices, as art has.
      if (random() % 8 == 0) color = random() & 0xFFFF;
      // Each block is 16 bytes: both alpha endpoints 255 with zero indices, then two close colours
      // and 32 bits of colour indices, where zero picks the first colour for all 16 pixels.
      out += '\xFF';
      out += '\xFF';
      out.append(6, '\0');
      Put16(out, color);
      Put16(out, color ^ 0x0841);
      Put32(out, random() % 4 == 0 ? random() : 0);
    }
  }
  return out;
}

}  // namespace test_pictures
