// Whether this build runs under AddressSanitizer and UndefinedBehaviorSanitizer
// (`make test-asan`), for the few tests whose size or memory bounds differ there.
#pragma once

namespace vendaric {

#ifdef VENDARIC_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace vendaric
