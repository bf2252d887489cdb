#include "packages/package_pictures.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

#include "base/file_system.h"
#include "base/win_handles.h"
#include "packages/dds_image.h"
#include "packages/package_contents.h"
#include "packages/zip_archive.h"

namespace package_pictures {
namespace {

// ---- The package file, read through minizip ----

// The archive opened as the game opens it: read sharing every access, so
// that neither the game nor a delete or rename of the operation worker
// finds it locked while a picture is read (the C library's fopen, which
// zip_archive uses, does not share deletion). Reads go through a buffer of
// its own: minizip reads a directory record a few bytes at a time.
struct SharedFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  uint64_t size = 0;
  uint64_t position = 0;
  std::vector<uint8_t> buffer;
  uint64_t bufferStart = 0;
  size_t bufferLength = 0;
  bool failed = false;
};

constexpr size_t kFileBuffer = 64 << 10;

bool ReadAt(SharedFile& f, uint64_t at, uint8_t* out, size_t n, size_t* got) {
  *got = 0;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(at);
  if (!SetFilePointerEx(f.handle, to, nullptr, FILE_BEGIN)) return false;
  while (*got < n) {
    DWORD chunk = 0;
    DWORD ask = static_cast<DWORD>(std::min<size_t>(n - *got, 1u << 30));
    if (!ReadFile(f.handle, out + *got, ask, &chunk, nullptr)) return false;
    if (chunk == 0) break;
    *got += chunk;
  }
  return true;
}

voidpf ZCALLBACK OpenShared(voidpf, const void* filename, int mode) {
  if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  HANDLE handle = files::Open(static_cast<const char*>(filename), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return nullptr;
  }
  auto* f = new SharedFile;
  f->handle = handle;
  f->size = static_cast<uint64_t>(size.QuadPart);
  f->buffer.resize(kFileBuffer);
  return f;
}

uLong ZCALLBACK ReadShared(voidpf, voidpf stream, void* out, uLong n) {
  auto* f = static_cast<SharedFile*>(stream);
  auto* to = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    if (f->position >= f->bufferStart && f->position < f->bufferStart + f->bufferLength) {
      size_t at = static_cast<size_t>(f->position - f->bufferStart);
      size_t take = std::min<size_t>(n - done, f->bufferLength - at);
      std::memcpy(to + done, f->buffer.data() + at, take);
      done += take;
      f->position += take;
      continue;
    }
    if (f->position >= f->size) break;
    size_t got = 0;
    if (n - done >= kFileBuffer) {
      // A large read goes straight to the caller.
      if (!ReadAt(*f, f->position, to + done, n - done, &got)) f->failed = true;
      done += got;
      f->position += got;
      break;
    }
    if (!ReadAt(*f, f->position, f->buffer.data(), kFileBuffer, &got)) f->failed = true;
    f->bufferStart = f->position;
    f->bufferLength = got;
    if (got == 0) break;
  }
  return static_cast<uLong>(done);
}

uLong ZCALLBACK WriteShared(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellShared(voidpf, voidpf stream) { return static_cast<SharedFile*>(stream)->position; }

long ZCALLBACK SeekShared(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* f = static_cast<SharedFile*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = f->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = f->size;
      break;
    default:
      return -1;
  }
  f->position = base + offset;
  return 0;
}

int ZCALLBACK CloseShared(voidpf, voidpf stream) {
  auto* f = static_cast<SharedFile*>(stream);
  CloseHandle(f->handle);
  delete f;
  return 0;
}

int ZCALLBACK ErrorShared(voidpf, voidpf stream) { return static_cast<SharedFile*>(stream)->failed ? 1 : 0; }

zip_archive::Reader OpenPackage(const std::string& path) {
  zlib_filefunc64_def io = {};
  io.zopen64_file = OpenShared;
  io.zread_file = ReadShared;
  io.zwrite_file = WriteShared;
  io.ztell64_file = TellShared;
  io.zseek64_file = SeekShared;
  io.zclose_file = CloseShared;
  io.zerror_file = ErrorShared;
  return zip_archive::Reader(unzOpen2_64(path.c_str(), &io));
}

// The candidates of an open archive, best first.
std::vector<Picture> ListOpen(void* archive) {
  struct Listed {
    std::string name;
    uint64_t size;
    unz64_file_pos at;
  };
  std::vector<Listed> listed;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
    unz_file_info64 info;
    std::string name;
    // A name code page 936 cannot hold is no name of a picture to show.
    if (zip_archive::ReadCurrentEntry(archive, info, &name) != zip_archive::EntryName::kOk) continue;
    unz64_file_pos at;
    if (unzGetFilePos64(archive, &at) != UNZ_OK) continue;
    listed.push_back({std::move(name), info.uncompressed_size, at});
  }
  std::vector<std::string> names;
  std::vector<package_picture::Entry> entries;
  names.reserve(listed.size());
  entries.reserve(listed.size());
  for (const Listed& l : listed) {
    names.push_back(l.name);
    entries.push_back({l.name, l.size});
  }
  std::vector<Picture> pictures;
  for (const package_picture::Candidate& c :
       package_picture::Candidates(entries, package_contents::HeroFolder(names))) {
    const Listed& l = listed[c.entry];
    pictures.push_back({l.name, c.kind, l.size, l.at.pos_in_zip_directory, l.at.num_of_file});
  }
  return pictures;
}

// Makes `picture` the archive's current entry and opens its data; false
// when it is not there under that name, is behind a password, or cannot be
// opened (a method minizip does not inflate).
bool OpenEntry(void* archive, const Picture& picture, uint64_t* size) {
  unz64_file_pos at;
  at.pos_in_zip_directory = picture.directoryRecord;
  at.num_of_file = picture.number;
  if (unzGoToFilePos64(archive, &at) != UNZ_OK) return false;
  unz_file_info64 info;
  std::string name;
  if (zip_archive::ReadCurrentEntry(archive, info, &name) != zip_archive::EntryName::kOk) return false;
  if (name != picture.entryName || (info.flag & 1) != 0) return false;
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
  *size = info.uncompressed_size;
  return true;
}

// The open entry's data as the decoder asks for it, inflated as it goes.
class EntrySource final : public dds_image::ByteSource {
 public:
  explicit EntrySource(void* archive) : archive_(archive) {}
  size_t Read(uint8_t* out, size_t n) override {
    size_t done = 0;
    while (done < n) {
      unsigned ask = static_cast<unsigned>(std::min<size_t>(n - done, 1u << 20));
      int got = unzReadCurrentFile(archive_, out + done, ask);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

 private:
  void* archive_;
};

// ---- Decoders ----

// The size of a picture of `width` × `height` made at a longest side of at
// most `maxSide`: never enlarged, its aspect kept, no side under 1.
void TargetSize(uint32_t width, uint32_t height, uint32_t maxSide, uint32_t* w, uint32_t* h) {
  uint32_t longer = std::max(width, height);
  if (longer <= maxSide) {
    *w = width;
    *h = height;
    return;
  }
  auto scaled = [&](uint32_t side) {
    uint64_t v = (uint64_t{side} * maxSide + longer / 2) / longer;
    return static_cast<uint32_t>(std::max<uint64_t>(v, 1));
  };
  *w = width >= height ? maxSide : scaled(width);
  *h = height >= width ? maxSide : scaled(height);
}

std::optional<Image> DecodeTexture(void* archive, uint64_t entrySize, uint32_t maxSide) {
  EntrySource source(archive);
  dds_image::Result result = dds_image::Decode(source, entrySize, maxSide);
  if (result.status != dds_image::Status::kOk) return std::nullopt;
  Image image;
  image.width = result.image.width;
  image.height = result.image.height;
  image.bgra = std::move(result.image.bgra);
  image.sourceWidth = result.sourceWidth;
  image.sourceHeight = result.sourceHeight;
  for (size_t i = 3; i < image.bgra.size(); i += 4) image.bgra[i] = 0xFF;
  return image;
}

// COM on the calling thread for as long as a decode runs. A thread that
// already has another apartment keeps it: WIC works in either.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// The container a picture's first bytes say it is, among the three read
// here; the name's ending is not trusted (a ".png" that is a JPEG is common,
// and no other codec installed on the machine is ever handed the bytes).
const GUID* ContainerOf(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return &GUID_ContainerFormatPng;
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return &GUID_ContainerFormatJpeg;
  if (bytes.substr(0, 2) == "BM") return &GUID_ContainerFormatBmp;
  return nullptr;
}

std::optional<Image> DecodeEncoded(std::string_view bytes, uint32_t maxSide) {
  const GUID* container = ContainerOf(bytes);
  if (!container || bytes.size() > kMaxEncodedBytes) return std::nullopt;
  win::ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.receive())))) {
    return std::nullopt;
  }
  win::ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.receive())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size())))) {
    return std::nullopt;
  }
  win::ComPtr<IWICBitmapDecoder> decoder;
  win::ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(factory->CreateDecoder(*container, nullptr, decoder.receive())) ||
      FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(decoder->GetFrame(0, frame.receive()))) {
    return std::nullopt;
  }
  // The frame's size is known from its header: checked before a pixel is made.
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxSide ||
      height > kMaxSide) {
    return std::nullopt;
  }
  Image image;
  image.sourceWidth = width;
  image.sourceHeight = height;
  TargetSize(width, height, maxSide, &image.width, &image.height);

  // Scaled first, from the frame itself, so that a decoder that can scale
  // on its own (JPEG) does; converted to BGRA after. A scaler that refuses
  // the frame's pixel format gets converted pixels instead. Both pull rows
  // from their source as they need them.
  auto pipeline = [&](bool convertFirst, std::vector<uint8_t>& out) {
    win::ComPtr<IWICFormatConverter> early;
    IWICBitmapSource* source = frame.get();
    if (convertFirst) {
      if (FAILED(factory->CreateFormatConverter(early.receive())) ||
          FAILED(early->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeMedianCut))) {
        return false;
      }
      source = early.get();
    }
    win::ComPtr<IWICBitmapScaler> scaler;
    if (image.width != width || image.height != height) {
      if (FAILED(factory->CreateBitmapScaler(scaler.receive())) ||
          FAILED(scaler->Initialize(source, image.width, image.height, WICBitmapInterpolationModeFant))) {
        return false;
      }
      source = scaler.get();
    }
    win::ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.receive())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeMedianCut))) {
      return false;
    }
    const UINT stride = image.width * 4;
    out.assign(size_t{stride} * image.height, 0);
    return SUCCEEDED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(out.size()), out.data()));
  };
  if (!pipeline(false, image.bgra) && !pipeline(true, image.bgra)) return std::nullopt;
  return image;
}

// The whole open entry of `size` bytes, when it has them all and its
// checksum holds.
std::optional<std::string> ReadWhole(void* archive, uint64_t size) {
  if (size == 0 || size > kMaxEncodedBytes) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  EntrySource source(archive);
  if (source.Read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()) != bytes.size()) return std::nullopt;
  // Read to its end: minizip compares the checksum on closing.
  if (unzCloseCurrentFile(archive) != UNZ_OK) return std::nullopt;
  return bytes;
}

std::optional<Image> DecodeOpen(void* archive, const Picture& picture, uint32_t maxSide) {
  maxSide = std::clamp<uint32_t>(maxSide, 1, kMaxSide);
  uint64_t size = 0;
  // A candidate too large to be read is passed over before its data is opened.
  if (picture.kind != package_picture::Kind::kDds && picture.size > kMaxEncodedBytes) return std::nullopt;
  if (!OpenEntry(archive, picture, &size)) return std::nullopt;
  std::optional<Image> image;
  // A picture that needs more memory than the process can give is one
  // that cannot be shown, like any other that fails.
  try {
    if (picture.kind == package_picture::Kind::kDds) {
      image = DecodeTexture(archive, size, maxSide);
    } else if (std::optional<std::string> bytes = ReadWhole(archive, size)) {
      ComScope com;
      image = DecodeEncoded(*bytes, maxSide);
    }
  } catch (const std::exception&) {
    image.reset();
  }
  unzCloseCurrentFile(archive);
  if (image) image->entryName = picture.entryName;
  return image;
}

}  // namespace

std::optional<std::vector<Picture>> List(const std::string& path) {
  zip_archive::Reader archive = OpenPackage(path);
  if (!archive) return std::nullopt;
  return ListOpen(archive.get());
}

std::optional<Image> Decode(const std::string& path, const Picture& picture, uint32_t maxSide) {
  zip_archive::Reader archive = OpenPackage(path);
  if (!archive) return std::nullopt;
  return DecodeOpen(archive.get(), picture, maxSide);
}

Thumbnail MakeThumbnail(const std::string& path, uint32_t maxSide) {
  Thumbnail thumbnail;
  zip_archive::Reader archive = OpenPackage(path);
  if (!archive) return thumbnail;
  thumbnail.status = Status::kNone;
  for (const Picture& picture : ListOpen(archive.get())) {
    if (std::optional<Image> image = DecodeOpen(archive.get(), picture, maxSide)) {
      thumbnail.status = Status::kPicture;
      thumbnail.image = std::move(*image);
      break;
    }
  }
  return thumbnail;
}

}  // namespace package_pictures
