// Panics and the panic hook. A panic is an unrecoverable programming error: in this code base,
// an exception that escapes command or task code. panic() raises one that remembers where it
// was raised. Every panic leaves one "panic_captured" error event (target "tamrel.app.panic",
// field `location` = "file:line", never the exception's message) and pushes the log to disk for
// at most 250 ms before the usual handling goes on:
//  - install_panic_hook(), the first call of every program entry, chains a std::terminate
//    handler that records the panic and then calls the handler that was installed before;
//  - log_panic(), called inside the catch block of a boundary that catches escaping exceptions
//    (command lanes, task boundaries), records it and writes one report line to standard error.
// The location is the raise site for a panic() and the catching place for any other exception.
// Any thread may panic, several at once.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace tamrel {

class Panic : public std::logic_error {
 public:
  Panic(const std::string& message, std::source_location raised_at)
      : std::logic_error(message), raised_at_(raised_at) {}
  [[nodiscard]] const std::source_location& raised_at() const { return raised_at_; }

 private:
  std::source_location raised_at_;
};

[[noreturn]] void panic(const std::string& message,
                        std::source_location raised_at = std::source_location::current());

// "file:line" of a source location.
std::string panic_location_text(const std::source_location& location);

void install_panic_hook();

// Records the exception being handled (call from a catch block).
void log_panic(std::source_location boundary = std::source_location::current());

}  // namespace tamrel
