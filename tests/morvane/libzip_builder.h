// ZIP archives written by libzip, for tests that need deflated entries or large ones.
#pragma once

#include <zip.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace morvane::testing {

// The data are borrowed: they must live until the archive is written.
struct ZipEntrySpec {
  std::string name;
  std::string_view data;
  bool deflate = true;
};

inline std::string write_zip_with_libzip(const std::vector<ZipEntrySpec>& entries) {
  TempFolder folder;
  const std::string path = (folder.path() / "archive.zip").string();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
    if (index < 0) throw std::runtime_error("zip_file_add failed");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Offset of the n-th central-directory record (0-based).
inline std::size_t central_record_offset(const std::string& zip, std::size_t n) {
  std::size_t at = zip.find(std::string("PK\x01\x02", 4));
  for (std::size_t i = 0; i < n && at != std::string::npos; ++i) {
    at = zip.find(std::string("PK\x01\x02", 4), at + 4);
  }
  return at;
}

}  // namespace morvane::testing
