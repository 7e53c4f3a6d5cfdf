// The library's table of supported formats and the two lookup structures derived from it:
// EXT_TO_MIME (lower-case extension -> canonical MIME type, 120 keys) and SUPPORTED_MIME_TYPES
// (every canonical type and alias, 151 strings, keeping the table's letter case). Both are built
// on first use under a one-time guard and never change afterwards, so any number of threads may
// read them at once.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace morvane {

struct FormatRow {
  // Lower-case extensions without the dot, and aliases; unused slots are empty.
  std::array<std::string_view, 4> extensions;
  std::string_view mime_type;
  std::array<std::string_view, 3> aliases;
};

inline constexpr std::size_t kFormatTableRows = 100;
extern const std::array<FormatRow, kFormatTableRows> FORMAT_TABLE;

using ExtensionMap = std::unordered_map<std::string_view, std::string_view>;
using MimeTypeSet = std::unordered_set<std::string_view>;

// A structure built from FORMAT_TABLE by `Build` on the first access, once per process.
template <class T, T (*Build)()>
class BuiltOnce {
 public:
  const T& get() const {
    static const T value = Build();
    return value;
  }
  const T* operator->() const { return &get(); }
};

ExtensionMap build_ext_to_mime();
MimeTypeSet build_supported_mime_types();

inline constexpr BuiltOnce<ExtensionMap, build_ext_to_mime> EXT_TO_MIME{};
inline constexpr BuiltOnce<MimeTypeSet, build_supported_mime_types> SUPPORTED_MIME_TYPES{};

}  // namespace morvane
