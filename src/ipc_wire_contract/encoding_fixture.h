// EncodingFixture: a record that exists only to show the front end how the wire encodes bytes,
// a missing optional value and 64-bit integers of both signs (`NativeWireEncodingFixture`).
// JSON: an object whose first member `kind` names the variant, "ready" with `bytes` (one number
// from 0 to 255 per byte), `optional`, `signed` and `unsigned`, or "empty" with nothing else.
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"

namespace tamrel::wire_contract {

struct EncodingFixtureReady {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> optional;
  std::int64_t signed_value = 0;
  std::uint64_t unsigned_value = 0;

  friend bool operator==(const EncodingFixtureReady&, const EncodingFixtureReady&) = default;
};

constexpr auto describe_json(json::For<EncodingFixtureReady>) {
  using R = EncodingFixtureReady;
  return json::record<R>("EncodingFixtureReady", json::required("bytes", &R::bytes),
                         json::optional("optional", &R::optional), json::required("signed", &R::signed_value),
                         json::required("unsigned", &R::unsigned_value));
}

struct EncodingFixtureEmpty {
  friend bool operator==(const EncodingFixtureEmpty&, const EncodingFixtureEmpty&) = default;
};

using EncodingFixture = std::variant<EncodingFixtureReady, EncodingFixtureEmpty>;

constexpr auto describe_json(json::For<EncodingFixture>) {
  return json::tagged<EncodingFixture>("EncodingFixture", "kind",
                                       json::variant<EncodingFixtureReady>("ready", "Ready"),
                                       json::unit_variant<EncodingFixtureEmpty>("empty", "Empty"));
}

}  // namespace tamrel::wire_contract
