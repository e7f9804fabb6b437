// Whether this build runs under AddressSanitizer and UndefinedBehaviorSanitizer
// (`make test-asan`), for the few tests whose size or memory bounds differ there.
#pragma once

#include <cstdlib>
#include <string>

namespace vendaric {

#ifdef VENDARIC_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

/// Doors started from now on keep no quarantine of freed memory, which under
/// the sanitizers would make their memory grow with every allocation.
inline void WithoutSanitizerQuarantine() {
  const char* given = std::getenv("ASAN_OPTIONS");
  std::string options = given != nullptr ? std::string(given) + ":" : "";
  options += "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
  ::setenv("ASAN_OPTIONS", options.c_str(), 1);
}

}  // namespace vendaric
