#include "app/picture_worker.h"

#include <objbase.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "app/app_messages.h"
#include "packages/thumbnail_cache.h"

namespace picture_worker {
namespace {

struct ThumbnailJob {
  std::string path;
  uint32_t maxSide = 0;
  HWND window = nullptr;
  uint32_t ticket = 0;
};

struct PreviewJob {
  PreviewQuestion question;
  HWND window = nullptr;
  uint32_t ticket = 0;
};

template <class Answer>
void Post(HWND window, UINT message, uint32_t ticket, std::unique_ptr<Answer> answer) {
  if (PostMessageA(window, message, ticket, reinterpret_cast<LPARAM>(answer.get()))) answer.release();
}

void RunThumbnail(const ThumbnailJob& job) {
  auto answer = std::make_unique<ThumbnailAnswer>();
  if (std::optional<thumbnail_cache::PackageFile> file = thumbnail_cache::Describe(job.path)) {
    const thumbnail_cache_index::Key key = thumbnail_cache::KeyOf(*file, job.maxSide);
    const std::string folder = thumbnail_cache::Folder();
    if (std::optional<thumbnail_cache_index::Thumbnail> kept = thumbnail_cache::Read(folder, key)) {
      answer->readable = true;
      answer->thumbnail = std::move(*kept);
    } else {
      package_pictures::Thumbnail made = package_pictures::MakeThumbnail(job.path, job.maxSide);
      if (made.status != package_pictures::Status::kUnreadable) {
        answer->readable = true;
        if (made.status == package_pictures::Status::kPicture) {
          answer->thumbnail.width = made.image.width;
          answer->thumbnail.height = made.image.height;
          answer->thumbnail.sourceWidth = made.image.sourceWidth;
          answer->thumbnail.sourceHeight = made.image.sourceHeight;
          answer->thumbnail.bgra = std::move(made.image.bgra);
        }
        // "No picture" is kept too: the package is not searched again.
        thumbnail_cache::Write(folder, key, answer->thumbnail);
      }
    }
  }
  Post(job.window, msg::kThumbnailReady, job.ticket, std::move(answer));
}

void RunPreview(PreviewJob& job) {
  auto answer = std::make_unique<PreviewAnswer>();
  PreviewQuestion& q = job.question;
  std::vector<size_t> order = q.order;
  if (!q.pictures) {
    if (std::optional<std::vector<package_pictures::Picture>> listed = package_pictures::List(q.path)) {
      answer->readable = true;
      answer->pictures = std::make_shared<const std::vector<package_pictures::Picture>>(std::move(*listed));
      order.clear();
      for (size_t i = 0; i < answer->pictures->size(); ++i) order.push_back(i);
    }
  } else {
    answer->readable = true;
    answer->pictures = q.pictures;
  }
  if (answer->pictures) {
    for (size_t i : order) {
      if (i >= answer->pictures->size()) continue;
      std::optional<package_pictures::Image> image =
          package_pictures::Decode(q.path, (*answer->pictures)[i], package_pictures::kPreviewSide);
      if (image) {
        answer->shown = i;
        answer->image = std::move(*image);
        break;
      }
      answer->failed.push_back(i);
    }
  }
  Post(job.window, msg::kPreviewReady, job.ticket, std::move(answer));
}

class Worker {
 public:
  void Ask(ThumbnailJob job) {
    std::lock_guard<std::mutex> hold(lock_);
    thumbnail_ = std::move(job);
    StartOrWake();
  }
  void Ask(PreviewJob job) {
    std::lock_guard<std::mutex> hold(lock_);
    preview_ = std::move(job);
    StartOrWake();
  }

 private:
  // Holding lock_. The thread is made at the first question and lives as
  // long as the process: at the end it is simply ended with it (it holds
  // nothing that must be finished: a cache file is written through a
  // temporary name).
  void StartOrWake() {
    if (!started_) {
      started_ = true;
      std::thread([this] { Loop(); }).detach();
    }
    wake_.notify_one();
  }

  void Loop() {
    // WIC is COM: the thread is in the multithreaded apartment for good.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    for (;;) {
      std::optional<PreviewJob> preview;
      std::optional<ThumbnailJob> thumbnail;
      {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return preview_ || thumbnail_; });
        // The preview first: the player asked for it in so many words.
        if (preview_) {
          preview.swap(preview_);
        } else {
          thumbnail.swap(thumbnail_);
        }
      }
      // A question that fails in a way not foreseen (memory) is answered
      // as a package that cannot be read: the window shows its own picture
      // rather than wait.
      try {
        if (preview) RunPreview(*preview);
        if (thumbnail) RunThumbnail(*thumbnail);
      } catch (const std::exception&) {
        try {
          if (preview) Post(preview->window, msg::kPreviewReady, preview->ticket, std::make_unique<PreviewAnswer>());
          if (thumbnail) {
            Post(thumbnail->window, msg::kThumbnailReady, thumbnail->ticket, std::make_unique<ThumbnailAnswer>());
          }
        } catch (const std::exception&) {
        }
      }
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  bool started_ = false;
  std::optional<ThumbnailJob> thumbnail_;
  std::optional<PreviewJob> preview_;
};

// Never destroyed: its thread may still run while the process ends.
Worker& Shared() {
  static Worker* worker = new Worker;
  return *worker;
}

}  // namespace

void AskThumbnail(std::string path, uint32_t maxSide, HWND window, uint32_t ticket) {
  Shared().Ask(ThumbnailJob{std::move(path), maxSide, window, ticket});
}

void AskPreview(PreviewQuestion question, HWND window, uint32_t ticket) {
  Shared().Ask(PreviewJob{std::move(question), window, ticket});
}

}  // namespace picture_worker
