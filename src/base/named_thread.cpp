#include "base/named_thread.h"

#include <pthread.h>

#include "base/utf8.h"

namespace tamrel {

namespace {
thread_local std::string full_thread_name;
}

std::string_view os_thread_name(std::string_view full_name) {
  return utf8::cut_at_boundary(full_name, kOsThreadNameBytes);
}

void set_current_thread_name(std::string_view full_name) {
  full_thread_name.assign(full_name);
  const std::string os_name(os_thread_name(full_name));
  // A failure leaves the OS name as it was; the full name still serves the log.
  pthread_setname_np(pthread_self(), os_name.c_str());
}

void set_os_thread_name(std::thread& thread, std::string_view full_name) {
  const std::string os_name(os_thread_name(full_name));
  pthread_setname_np(thread.native_handle(), os_name.c_str());
}

const std::string& current_thread_name() { return full_thread_name; }

}  // namespace tamrel
