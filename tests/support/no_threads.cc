// Preloaded into a launcher to refuse every thread that std::thread starts, with
// EAGAIN as on a system that has none left to give. Threads started by the libraries themselves
// (WebKit starts one while it loads) are left alone: refusing those fails before main() runs.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>

#include <cstring>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* arg) {
  Dl_info info{};
  // std::thread starts every thread through a routine of its own inside libstdc++.
  if (dladdr(reinterpret_cast<void*>(start), &info) && info.dli_fname &&
      std::strstr(info.dli_fname, "libstdc++")) {
    return EAGAIN;
  }
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return real(thread, attr, start, arg);
}
