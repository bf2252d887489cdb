/*
 * Builds the Chinese texts that tell a player why a package was not imported, or ask whether to
 * import it anyway. A failure's outcome picks the cause in Words, Detail sets that under the
 * package and entry names, and Refusal puts a heading above it. The functions keep no state; only
 * AskImportAnyway shows a box, through the caller's PackageUi.
 */
#include "packages/package_refusal.h"

namespace package_refusal {

using archive_extraction::Outcome;

std::string MethodName(uint16_t method) {
  switch (method) {
    case 9:
      return "Deflate64";
    case 12:
      return "BZip2";
    case 14:
      return "LZMA";
    case 98:
      return "PPMd";
    default:
      break;
  }
  // Method 1, for example, gives "方式 1".
  return "方式 " + std::to_string(method);
}

std::string Words(const archive_extraction::Failure& failure) {
  switch (failure.outcome) {
    case Outcome::kDamaged:
      // Data that fails its check or cannot be inflated: a download that
      // went wrong, either way.
      return std::string(kChecksumWords);
    case Outcome::kUnsafeEntry:
      return std::string(kUnsafeNameWords);
    case Outcome::kUnreadable:
      return std::string(kCutShortWords);
    case Outcome::kNameNotGbk:
      return std::string(kNameNotInCodePageWords);
    case Outcome::kUnsupportedMethod:
      return "压缩方式不受游戏支持（" + MethodName(failure.method) + "），请用 ZIP 的“存储”或“Deflate”方式重新压缩后再导入";
    case Outcome::kEncrypted:
      return std::string(kPasswordWords);
    // Listed by name instead of under a default, so a compiler that warns about unhandled
    // enumerators points here when Outcome gains one.
    case Outcome::kOk:
    case Outcome::kWriteFailed:
      break;
  }
  return {};
}

std::string Detail(std::string_view package, const archive_extraction::Failure& failure) {
  std::string text = "皮肤包：" + std::string(package);
  if (!failure.entry.empty()) text += "\r\n文件：" + failure.entry;
  text += "\r\n原因：" + Words(failure);
  return text;
}

std::string Refusal(std::string_view package, const archive_extraction::Failure& failure,
                    std::string_view incompatible) {
  // Returns early because the caller's text replaces the heading; of the rest, only kDamaged
  // advises downloading again.
  if (failure.outcome == Outcome::kUnreadable) return std::string(incompatible) + "\r\n\r\n" + Detail(package, failure);
  std::string heading = failure.outcome == Outcome::kDamaged ? "皮肤包已损坏，未导入。请重新下载后再拖入。" : "皮肤包未导入。";
  return heading + "\r\n\r\n" + Detail(package, failure);
}

std::string ImportAnywayQuestion(std::string_view package, std::string_view entry) {
  return "皮肤包中有文件" + std::string(kChecksumWords) + "。\r\n\r\n皮肤包：" + std::string(package) + "\r\n文件：" +
         std::string(entry) + "\r\n\r\n这样的文件在游戏中可能显示不正常。仍要导入吗？";
}

std::string BatchImportAnywayQuestion(const std::vector<std::pair<std::string, std::string>>& packageAndEntry) {
  std::string text = "以下皮肤包中有文件" + std::string(kChecksumWords) + "：\r\n";
  // Each item starts with its own line break, so the first one follows a blank line and the others
  // sit directly below it.
  for (const auto& [package, entry] : packageAndEntry) text += "\r\n" + package + "（" + entry + "）";
  text += "\r\n\r\n这样的文件在游戏中可能显示不正常。仍要导入全部皮肤包吗？";
  return text;
}

bool AskImportAnyway(packages::PackageUi& ui, std::string_view package, std::string_view entry) {
  // Any result other than kYes counts as a refusal.
  return ui.Show(ImportAnywayQuestion(package, entry), kImportAnywayFlags) == packages::kYes;
}

}  // namespace package_refusal
