// Which pictures inside a package show it, best first: the hover thumbnail
// takes the first that can be read, the preview window shows them all.
//
// A picture the author put in the package comes first: one whose name (or a
// folder's above it) says it is a preview or a cover (preview, 预览, cover, 封面,
// 效果, ASCII case ignored) before the others, then those outside the game's
// data, the larger file first among equals. Then the package's textures: the
// champion's loading-screen art first (the picture a player knows the skin
// by), then the colour textures under the champion's Skins folder (the skin
// itself, the largest first: the body rather than a weapon or a trail), then
// the champion's other textures, then any other. Textures that show no skin
// are never offered: masks, normal, specular and gloss maps (flat grey or
// purple), effect sprites (a `particles` folder) and ability icons (an
// `icons2d` folder, the same art for every skin). With none of these the
// window draws its own picture with the hero's name.
//
// Pure: the names come from the package's central directory, as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace package_picture {

enum class Kind { kPng, kJpeg, kBmp, kDds };

// Why a candidate stands where it does, in the order of the list.
enum class Source {
  kNamedPicture,     // a picture named as a preview or cover
  kPicture,          // another picture outside the game's data
  kGamePicture,      // a picture inside the game's data ("data\...")
  kLoadScreen,       // a texture with "loadscreen" in its path
  kSkinTexture,      // in data\characters\<hero>\skins and below
  kChampionTexture,  // elsewhere in data\characters\<hero>
  kOtherTexture,     // any other texture
};

struct Entry {
  std::string_view name;  // as stored in the archive, code page 936
  uint64_t size = 0;      // uncompressed
};

struct Candidate {
  size_t entry = 0;  // index into the entries given
  Kind kind = Kind::kPng;
  Source source = Source::kPicture;
};

// The candidates among `entries`, best first; ties keep the archive's
// order. `heroFolder`: the champion folder of the package (any letter case;
// empty when none is known: then every champion's folders count as its
// own). Folder entries, empty files and unsafe names are left out.
std::vector<Candidate> Candidates(const std::vector<Entry>& entries, std::string_view heroFolder);

}  // namespace package_picture
