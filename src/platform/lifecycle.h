// The application's lifecycle as the front end sees it: the phases it goes through, the record
// that numbers and time-stamps each change of phase (emitted to the front end as the event
// "tamrel-lifecycle"), and the recorder that makes such records. The types are plain values
// that any thread may use; a LifecycleRecorder implementation must accept calls from any thread
// (start-up worker, user-interface thread, dialog answer threads) at the same time.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json/codec.h"

namespace tamrel {

// Declared in the order in which the front end knows them; the wire text is lower snake case.
enum class LifecyclePhase : std::uint8_t {
  Starting,
  Foreground,
  Background,
  Suspending,
  Resuming,
  TerminationRequested,
  Terminating,
};

constexpr auto describe_json(json::For<LifecyclePhase>) {
  return json::enumeration<LifecyclePhase>(
      "LifecyclePhase", {{LifecyclePhase::Starting, "starting"},
                         {LifecyclePhase::Foreground, "foreground"},
                         {LifecyclePhase::Background, "background"},
                         {LifecyclePhase::Suspending, "suspending"},
                         {LifecyclePhase::Resuming, "resuming"},
                         {LifecyclePhase::TerminationRequested, "termination_requested"},
                         {LifecyclePhase::Terminating, "terminating"}});
}

// One change of phase. `sequence` numbers the changes of one process from 1 (0 is the stored
// value before any change); `observed_at_utc_millis` is 0 when the clock failed.
struct LifecycleRecord {
  static constexpr std::int64_t kSchemaVersion = 1;

  std::int64_t schema_version = kSchemaVersion;
  std::uint64_t sequence = 0;
  LifecyclePhase phase = LifecyclePhase::Starting;
  std::int64_t observed_at_utc_millis = 0;

  friend bool operator==(const LifecycleRecord&, const LifecycleRecord&) = default;
};

constexpr auto describe_json(json::For<LifecycleRecord>) {
  return json::record<LifecycleRecord>(
      "LifecycleRecord", json::required("schemaVersion", &LifecycleRecord::schema_version),
      json::required("sequence", &LifecycleRecord::sequence),
      json::required("phase", &LifecycleRecord::phase),
      json::required("observedAtUtcMillis", &LifecycleRecord::observed_at_utc_millis));
}

// The stored and emitted form of a change of phase; one record, two names.
using LifecycleSnapshot = LifecycleRecord;

// The name of the front-end event that carries a LifecycleRecord.
inline constexpr std::string_view kLifecycleEventName = "tamrel-lifecycle";

// Moves the lifecycle to a phase and answers the record of that change. Never fails; the
// record is answered even when storing it as the latest one was not possible.
class LifecycleRecorder {
 public:
  virtual ~LifecycleRecorder() = default;
  virtual LifecycleRecord record_lifecycle_phase(LifecyclePhase phase) = 0;
};

}  // namespace tamrel
