// Why a damaged package is refused, in a player's words: the first bad
// entry and its cause, and for a package whose only fault is a wrong CRC-32
// on some entries, the question whether to import it all the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packages/archive_extraction.h"
#include "packages/package_ui.h"

namespace package_refusal {

inline constexpr std::string_view kChecksumWords = "校验失败，文件可能下载不完整";
inline constexpr std::string_view kUnsafeNameWords = "文件名不安全，可能是恶意文件";
inline constexpr std::string_view kCutShortWords = "压缩包不完整";
// A UTF-8 name with characters code page 936 lacks: no sign of malice, yet
// the file cannot be named on this system.
inline constexpr std::string_view kNameNotInCodePageWords = "文件名含有本程序无法处理的字符";
// Data the game cannot read, though whole: downloading again gives the same
// file, so the words say how to pack it instead.
inline constexpr std::string_view kPasswordWords = "皮肤包有密码，游戏无法读取，请解压后重新压缩（不设密码）再导入";

// Question and box flags: Yes and No with the question icon, No the default.
inline constexpr unsigned kImportAnywayFlags = packages::kQuestionBox | 0x100;  // MB_DEFBUTTON2

// The cause of a failure in a player's words; empty for outcomes that are
// not the package's fault (kOk, kWriteFailed).
std::string Words(const archive_extraction::Failure& failure);

// A compression method as archivers name it in their choices ("BZip2",
// "LZMA", ...), or "方式 <number>".
std::string MethodName(uint16_t method);

// "皮肤包：<package>\r\n文件：<entry>\r\n原因：<words>"; without the file line
// when no entry is named.
std::string Detail(std::string_view package, const archive_extraction::Failure& failure);

// The box that refuses one package: the words above the detail. An archive
// that cannot be read keeps the incompatibility message that the drop of a
// non-archive has always shown (`incompatible`), with the detail after it.
std::string Refusal(std::string_view package, const archive_extraction::Failure& failure,
                    std::string_view incompatible);

// One package with only CRC-32 failures: "仍要导入吗？".
std::string ImportAnywayQuestion(std::string_view package, std::string_view entry);

// A batch holding such packages: one question naming each with its first
// bad entry; Yes imports the whole batch as it is.
std::string BatchImportAnywayQuestion(const std::vector<std::pair<std::string, std::string>>& packageAndEntry);

// Asks the player about a package whose only fault is a wrong CRC-32 (the
// question above, No the default button). True for Yes.
bool AskImportAnyway(packages::PackageUi& ui, std::string_view package, std::string_view entry);

}  // namespace package_refusal
