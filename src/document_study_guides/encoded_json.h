// EncodedJson: a member of a study-guide record whose JSON form another module writes (a chapter
// of the editorial organisation, a section's content), held as that module's compact JSON text
// and written in place, unchanged. The surrounding records keep their own key order whatever the
// member holds. The text must be one well-formed JSON value. Plain value; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct EncodedJson {
  std::string text;
  friend bool operator==(const EncodedJson&, const EncodedJson&) = default;
};

}  // namespace tamrel

// Written only: nothing reads these records back through this member.
template <>
struct tamrel::json::Codec<tamrel::EncodedJson> {
  static void encode(std::string& out, const tamrel::EncodedJson& value) { out.append(value.text); }
};
