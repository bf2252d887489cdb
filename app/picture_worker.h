// The picture worker: one thread of its own that reads packages' pictures
// for the hover thumbnail and the preview window, so that neither the
// window nor the operation queue ever waits for a texture to inflate. It
// only reads packages and writes the thumbnail cache (Config\预览缓存),
// and answers by posted messages (msg::kThumbnailReady, msg::kPreviewReady);
// it never waits on a window.
//
// Each kind of question keeps only its newest: a question not yet started
// is replaced by the next of its kind (the mouse has moved on, the player
// has pressed → again), and a window drops answers whose ticket is not its
// last question's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packages/package_pictures.h"
#include "packages/thumbnail_cache_index.h"

namespace picture_worker {

struct ThumbnailAnswer {
  // False when the package could not be opened (gone, held): nothing was
  // kept in the cache for it.
  bool readable = false;
  // 0 x 0: the package has no picture that can be shown.
  thumbnail_cache_index::Thumbnail thumbnail;
};

// The thumbnail of the package at `path`, its longest side at most
// `maxSide`, from the cache or made (and kept there); answered to `window`
// with msg::kThumbnailReady, wParam `ticket`, lParam a new ThumbnailAnswer.
void AskThumbnail(std::string path, uint32_t maxSide, HWND window, uint32_t ticket);

using PictureList = std::shared_ptr<const std::vector<package_pictures::Picture>>;

struct PreviewQuestion {
  std::string path;
  // The package's pictures as listed before; null for the first question,
  // which lists them and tries them all in order.
  PictureList pictures;
  // The pictures to try, in turn, until one decodes (indices into `pictures`).
  std::vector<size_t> order;
};

struct PreviewAnswer {
  bool readable = false;  // the package could be opened
  PictureList pictures;   // the question's, or those listed for it
  std::vector<size_t> failed;   // tried, and could not be decoded
  std::optional<size_t> shown;  // the one decoded, in `image`
  package_pictures::Image image;
};

// Decodes the first picture of `question.order` that can be, at
// package_pictures::kPreviewSide; answered to `window` with
// msg::kPreviewReady, wParam `ticket`, lParam a new PreviewAnswer.
void AskPreview(PreviewQuestion question, HWND window, uint32_t ticket);

}  // namespace picture_worker
