// std::bit_cast for the C++ library of Debian's Emscripten (libc++ 13),
// which has the rest of <bit> but not this; the compiler has had the
// builtin behind it since clang 9. Included ahead of every source of a
// WebAssembly build (web/CMakeLists.txt); any newer library defines
// __cpp_lib_bit_cast and this adds nothing.
#pragma once

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
