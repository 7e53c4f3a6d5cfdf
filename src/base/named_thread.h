// Thread names. Linux keeps at most 15 bytes of a thread's name, so a name is given to the
// operating system cut to 15 bytes (at a character boundary) while the full name stays with the
// thread for the diagnostic log. Program entries name their main thread "main".
// set_current_thread_name and current_thread_name act on the calling thread; start_named_thread
// may be called from any thread.
#pragma once

#include <exception>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace tamrel {

// Longest name the operating system keeps, in bytes.
inline constexpr std::size_t kOsThreadNameBytes = 15;

// Names the calling thread: the full name for current_thread_name, the cut one for the OS.
void set_current_thread_name(std::string_view full_name);

// The calling thread's full name; empty when the thread was never named.
const std::string& current_thread_name();

// The name given to the operating system for `full_name`.
std::string_view os_thread_name(std::string_view full_name);

// Gives `thread` its OS name from another thread (the full name is set by the thread itself).
void set_os_thread_name(std::thread& thread, std::string_view full_name);

// Starts a thread that names itself `name` and then runs `body`; its OS name is already set when
// this returns. Answers the system's text when the thread cannot be started; never throws.
template <class Body>
std::expected<std::thread, std::string> start_named_thread(std::string name, Body&& body) {
  try {
    std::thread thread([name, body = std::forward<Body>(body)]() mutable {
      set_current_thread_name(name);
      body();
    });
    set_os_thread_name(thread, name);
    return thread;
  } catch (const std::system_error& error) {
    return std::unexpected(error.code().message());
  } catch (const std::exception& error) {  // the thread's state could not be allocated, say
    return std::unexpected(std::string(error.what()));
  } catch (...) {
    return std::unexpected(std::string("the thread could not be started"));
  }
}

}  // namespace tamrel
