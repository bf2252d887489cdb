// Finding and reading a ZIP archive's central directory from its bytes.
#include "packages/zip_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using zip_directory::Locate;
using zip_directory::Parse;

// Writes the low byte first, as ZIP does, whatever the machine's own order. Bits above the
// sixteenth are dropped.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

// The tests fill this by position, so the order of the fields matters. The default method 8 is
// deflate.
struct Record {
  std::string name;
  uint32_t size = 0;
  uint32_t crc = 0;
  bool utf8 = false;
  std::string extra;
  uint16_t method = 8;
  uint16_t flags = 0;
};

// Writes one central directory record after another: 46 fixed bytes, then the name and the extra
// field. No local entries are needed, since only the directory is read.
std::string Directory(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) {
    Put32(out, 0x02014b50);
    Put16(out, 20);
    Put16(out, 20);
    // Bit 11 marks the name as UTF-8; it is added to whatever flags the record asks for.
    Put16(out, r.flags | (r.utf8 ? 1u << 11 : 0));
    Put16(out, r.method);
    Put32(out, 0);
    Put32(out, r.crc);
    // The compressed and the uncompressed size, given the same value here.
    Put32(out, r.size);
    Put32(out, r.size);
    // These lengths are the only way to find the next record, so they must match what is appended
    // below.
    Put16(out, static_cast<uint32_t>(r.name.size()));
    Put16(out, static_cast<uint32_t>(r.extra.size()));
    // Comment length, disk number and internal attributes, then the external attributes and the
    // local entry's offset, all zero.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    out += r.name;
    out += r.extra;
  }
  return out;
}

// The end record: 22 bytes and the comment. Counts and sizes are cut to the width of their fields,
// so a caller can pass all ones to point to the ZIP64 record.
std::string End(uint64_t entries, uint64_t size, uint64_t offset, const std::string& comment = "") {
  std::string out;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // Entries on this disk and in total, the same for an archive in one piece.
  Put16(out, static_cast<uint32_t>(entries));
  Put16(out, static_cast<uint32_t>(entries));
  Put32(out, static_cast<uint32_t>(size));
  Put32(out, static_cast<uint32_t>(offset));
  Put16(out, static_cast<uint32_t>(comment.size()));
  return out + comment;
}

// An archive: `front` (local entries, or whatever precedes), the directory,
// the end record.
std::string Archive(const std::string& front, const std::string& directory, size_t entries,
                    const std::string& comment = "") {
  // The offset counts from the start of `front`. Text put before the returned string is therefore
  // not counted in it, which the cases with data in front rely on.
  return front + directory + End(entries, directory.size(), front.size(), comment);
}

TEST(ZipDirectory, FindsAndReadsTheRecords) {
  std::string directory = Directory({{"DATA/a.dds", 10, 0xAABBCCDD, false, ""},
                                     {"\xE9\x98\xBF.dds", 3, 7, true, "\x55\x54\x05\x00\x01\x00\x00\x00\x00", 99, 1}});
  std::string archive = Archive(std::string(100, 'L'), directory, 2);
  auto at = Locate(archive, archive.size());
  ASSERT_TRUE(at);
  EXPECT_EQ(at->offset, 100u);
  EXPECT_EQ(at->size, directory.size());
  EXPECT_EQ(at->entries, 2u);
  // The whole file was handed over as the tail, so the offset found can be used directly as a
  // position in the string.
  auto entries = Parse(std::string_view(archive).substr(at->offset, at->size), at->entries);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "DATA/a.dds");
  EXPECT_EQ((*entries)[0].size, 10u);
  EXPECT_EQ((*entries)[0].crc, 0xAABBCCDDu);
  EXPECT_FALSE((*entries)[0].utf8);
  EXPECT_EQ((*entries)[0].method, 8u);
  EXPECT_EQ((*entries)[0].flags, 0u);
  EXPECT_EQ((*entries)[1].name, "\xE9\x98\xBF.dds");
  EXPECT_TRUE((*entries)[1].utf8);
  EXPECT_EQ((*entries)[1].method, 99u);
  // The flags come back as stored: the 1 given plus bit 11 set by Directory.
  EXPECT_EQ((*entries)[1].flags, 1u | 1u << 11);
}

struct StorageCase : test_support::NamedCase {
  uint16_t method;
  uint16_t flags;
  zip_directory::Storage storage;
};

class ZipDirectoryStorage : public testing::TestWithParam<StorageCase> {};

// Bit 0 of the flags means encrypted and outranks the method: 99 with that bit is kEncrypted, not
// kUnsupportedMethod. Other bits don't matter, so LZMA with flag 2 is merely unsupported.
TEST_P(ZipDirectoryStorage, OnlyStoredAndDeflatedWithoutAPassword) {
  EXPECT_EQ(zip_directory::StorageOf(GetParam().method, GetParam().flags), GetParam().storage);
}

using zip_directory::Storage;
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipDirectoryStorage,
    testing::Values(StorageCase{{"stored"}, 0, 0, Storage::kReadable},
                    // Bits that say how it was deflated, and the UTF-8 name bit.
                    StorageCase{{"deflated_with_other_bits"}, 8, 2 | 4 | 8 | 1 << 11, Storage::kReadable},
                    StorageCase{{"deflate64"}, 9, 0, Storage::kUnsupportedMethod},
                    StorageCase{{"bzip2"}, 12, 0, Storage::kUnsupportedMethod},
                    StorageCase{{"lzma"}, 14, 2, Storage::kUnsupportedMethod},
                    StorageCase{{"ppmd"}, 98, 0, Storage::kUnsupportedMethod},
                    StorageCase{{"zipcrypto"}, 8, 1, Storage::kEncrypted},
                    StorageCase{{"zipcrypto_stored"}, 0, 1 | 8, Storage::kEncrypted},
                    StorageCase{{"aes"}, 99, 1, Storage::kEncrypted}),
    test_support::CaseName());

struct LocateCase : test_support::NamedCase {
  std::string bytes;       // the whole file
  size_t tailFrom;         // where the tail handed over starts
  bool found;
  // Counted from the start of the file, not of the tail; not looked at when nothing is to be
  // found.
  uint64_t offset;
  uint64_t prefix = 0;     // bytes in front that the archive's offsets do not count
};

class ZipDirectoryLocate : public testing::TestWithParam<LocateCase> {};

TEST_P(ZipDirectoryLocate, FromTheTail) {
  const LocateCase& c = GetParam();
  // The file's full size is passed along because a tail alone doesn't tell where in the file it
  // lies.
  auto at = Locate(std::string_view(c.bytes).substr(c.tailFrom), c.bytes.size());
  ASSERT_EQ(at.has_value(), c.found);
  if (at) {
    EXPECT_EQ(at->offset, c.offset);
    EXPECT_EQ(at->prefix, c.prefix);
  }
}

// 47 bytes: the 46 fixed ones and a name of one letter.
const std::string kOne = Directory({{"a", 1, 1, false, ""}});

// `prefix` bytes put in front of an archive whose directory lies after
// `front`, its offsets counting from the archive's own start.
std::string Zip64Archive(const std::string& prefix = "") {
  // These 64 bytes are the offset the plain ZIP64 case expects; five bytes in front make it 69.
  std::string front(64, 'L');
  std::string out = front + kOne;
  std::string record;
  Put32(record, 0x06064b50);
  // The record's length without its first 12 bytes, the signature and this field: 56 - 12 = 44.
  Put64(record, 44);
  Put16(record, 45);
  Put16(record, 45);
  Put32(record, 0);
  Put32(record, 0);
  Put64(record, 1);
  Put64(record, 1);
  Put64(record, kOne.size());
  Put64(record, front.size());
  std::string locator;
  Put32(locator, 0x07064b50);
  Put32(locator, 0);
  // Where the ZIP64 end record starts, 64 + 47 = 111, not counting `prefix`. With data in front
  // the record lies that much further on than stated.
  Put64(locator, out.size());
  Put32(locator, 1);
  // All ones in the old end record say that the real values are in the ZIP64 record.
  return prefix + out + record + locator + End(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
}

// With "SFX" in front, the end record is at 50 and the directory is 47 bytes long, so it starts at
// 3; the stated offset is 0, which leaves a prefix of 3. Stated 10 but found at 2 would give a
// negative prefix, so it is 0. In the tail case the file has 1069 bytes and only the last 169 are
// handed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipDirectoryLocate,
    testing::Values(LocateCase{{"plain"}, Archive("LL", kOne, 1), 0, true, 2},
                    LocateCase{{"after_a_comment"}, Archive("LL", kOne, 1, std::string(300, 'c')), 0, true, 2},
                    // Only the archive's last bytes, as the reader reads them.
                    LocateCase{{"tail_only"}, Archive(std::string(1000, 'L'), kOne, 1), 900, true, 1000},
                    // Data in front (a self-extractor): the stated offset is
                    // off by it; the directory is where the end record says
                    // it ends.
                    LocateCase{{"data_in_front"}, "SFX" + Archive("", kOne, 1), 0, true, 3, 3},
                    // A self-extractor whose offsets count from the file's
                    // start: nothing that the archive does not count.
                    LocateCase{{"data_in_front_adjusted"}, Archive("SFX", kOne, 1), 0, true, 3, 0},
                    // A stated offset beyond where the directory lies.
                    LocateCase{{"offset_beyond_the_directory"},
                               "LL" + kOne + End(1, kOne.size(), 10), 0, true, 2, 0},
                    LocateCase{{"zip64"}, Zip64Archive(), 0, true, 64},
                    LocateCase{{"zip64_data_in_front"}, Zip64Archive(std::string(5, 'S')), 0, true, 69, 5},
                    LocateCase{{"cut_short"}, Archive("LL", kOne, 1).substr(0, 30), 0, false, 0},
                    LocateCase{{"no_end_record"}, std::string(200, 'x'), 0, false, 0},
                    LocateCase{{"directory_bigger_than_the_file"}, "L" + End(1, 500, 0), 0, false, 0}),
    test_support::CaseName());

struct ParseCase : test_support::NamedCase {
  std::string directory;
  // The count stated by the end record, which need not agree with the bytes.
  uint64_t entries;
  bool parsed;
};

class ZipDirectoryParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ZipDirectoryParse, RefusesWhatIsNotThere) {
  EXPECT_EQ(Parse(GetParam().directory, GetParam().entries).has_value(), GetParam().parsed);
}

// A size of 0xFFFFFFFF means that the real one is in the extra field with id 1. That field holds
// 16 bytes, two 64-bit sizes. 5000000000 doesn't fit in 32 bits. Without the field the real size
// is unknown.
std::string Zip64Size(bool withExtra) {
  std::string extra;
  if (withExtra) {
    Put16(extra, 0x0001);
    Put16(extra, 16);
    Put64(extra, 5000000000ull);
    Put64(extra, 5000000000ull);
  }
  return Directory({{"big.bin", 0xFFFFFFFF, 1, false, extra}});
}

// A count larger than the bytes can hold is refused, be it 2 or 2^64 - 1 for one record. Cutting
// one byte off kOne leaves the fixed part whole but loses the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipDirectoryParse,
    testing::Values(ParseCase{{"whole"}, kOne, 1, true},
                    ParseCase{{"fewer_than_stated"}, kOne, 2, false},
                    ParseCase{{"record_cut_off"}, kOne.substr(0, kOne.size() - 1), 1, false},
                    ParseCase{{"not_a_record"}, "PK\x03\x04" + kOne.substr(4), 1, false},
                    ParseCase{{"huge_count"}, kOne, ~0ull, false},
                    ParseCase{{"zip64_size"}, Zip64Size(true), 1, true},
                    ParseCase{{"zip64_size_missing"}, Zip64Size(false), 1, false}),
    test_support::CaseName());

TEST(ZipDirectory, LargeSizesComeFromTheZip64Field) {
  auto entries = Parse(Zip64Size(true), 1);
  ASSERT_TRUE(entries);
  // Had the 32-bit field been taken as it stands, this would be 4294967295.
  EXPECT_EQ((*entries)[0].size, 5000000000ull);
}

}  // namespace
