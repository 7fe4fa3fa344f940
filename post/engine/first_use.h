#pragma once
// One object of T for the whole program, made on first use. The accessors asked at every record
// and word read a pointer: the making, with its guard and the frame it needs, is kept out of
// line, where a plain function-local object would make every call set up that frame first.
template <typename T>
[[gnu::noinline]] T& MakeOnFirstUse() {
  static T object;
  return object;
}

template <typename T>
inline T& MadeOnFirstUse() {
  static T* const object = &MakeOnFirstUse<T>();
  return *object;
}
