// A package's pictures read out of it for the eye: the hover thumbnail and
// the preview window. The candidates and their order come from
// package_picture.h; a texture (DDS) is decoded by dds_image.h straight from
// the inflating ZIP entry, a picture of the author's (PNG, JPEG, BMP) by the
// Windows Imaging Component, scaled by it on the way out so that the full
// picture is never made here. A candidate that cannot be read, for whatever
// reason, gives way to the next; a package none of whose candidates can be
// read has no picture, and the window draws its own.
//
// Everything here only reads the package, opened as the game opens it
// (beside any other reader, and never in the way of a rename or delete).
// The entries are the player's download: each is bounded before anything
// is allocated for it (the sizes its header states against the entry's
// size, at most kMaxSide a side, at most kMaxEncodedBytes of encoded data).
//
// No window code. Calls are made on a worker thread: COM is initialised
// for the call on the calling thread (and left as it was).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packages/package_picture.h"

namespace package_pictures {

// The longest side of a picture in the preview window.
inline constexpr uint32_t kPreviewSide = 1024;
// The largest width or height decoded, whatever the format.
inline constexpr uint32_t kMaxSide = 8192;
// The largest PNG, JPEG or BMP entry read: these are decoded from memory.
inline constexpr uint64_t kMaxEncodedBytes = 64ull << 20;

// One candidate picture of a package, as its central directory lists it.
struct Picture {
  std::string entryName;  // as stored, code page 936
  package_picture::Kind kind = package_picture::Kind::kPng;
  uint64_t size = 0;  // uncompressed, as the directory states it
  // Where minizip finds the entry again (its record in the directory and
  // its number); the name is checked too, so a package that changed in
  // between is a failed decode, never another entry's picture.
  uint64_t directoryRecord = 0;
  uint64_t number = 0;
};

// A decoded picture: top-down rows, 4 bytes a pixel in the order B, G, R,
// A, alpha straight. Textures come out opaque: a texture's alpha is most
// often a mask of the game's shaders, not where the skin is.
struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;
  uint32_t sourceWidth = 0, sourceHeight = 0;  // the picture's own size
  std::string entryName;
};

// The candidates of the package at `path`, best first; nothing when it
// cannot be opened or is no ZIP archive.
std::optional<std::vector<Picture>> List(const std::string& path);

// `picture` of the package at `path` at a longest side of at most
// `maxSide` (never enlarged); nothing when it cannot be read or decoded.
std::optional<Image> Decode(const std::string& path, const Picture& picture, uint32_t maxSide);

enum class Status {
  kPicture,     // `image` holds the first candidate that decodes
  kNone,        // the package was read: none of its candidates decodes
  kUnreadable,  // the package could not be opened (gone, held, no ZIP archive)
};

struct Thumbnail {
  Status status = Status::kUnreadable;
  Image image;
};

// The first candidate of the package at `path` that decodes, at a longest
// side of at most `maxSide`.
Thumbnail MakeThumbnail(const std::string& path, uint32_t maxSide);

}  // namespace package_pictures
