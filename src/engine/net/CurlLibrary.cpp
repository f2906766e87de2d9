// libcurl is opened with the first request, not when the app starts: with its TLS and protocol
// libraries it is some 10 ms of start-up and 6 MB of memory that the first frame does not need.
// These forwarders, hidden inside the module, stand for the functions the module calls and
// resolve them in the opened library; without it every call fails as libcurl reports failures.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <type_traits>

#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace {

void* library() {
  static void* handle = nullptr;
  static std::once_flag once;
  std::call_once(once, [] { handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL); });
  return handle;
}

void* symbol(const char* name) {
  void* h = library();
  return h ? dlsym(h, name) : nullptr;
}

template <typename R>
R unavailable() {
  if constexpr (std::is_void_v<R>) return;
  else if constexpr (std::is_same_v<R, CURLcode>) return CURLE_FAILED_INIT;
  else if constexpr (std::is_pointer_v<R>) return nullptr;
  else return R{};
}

}  // namespace

#define KIV_CURL_FORWARD(R, name, params, args)                                       \
  extern "C" __attribute__((visibility("hidden"))) R name params {                    \
    using Fn = R(*) params;                                                           \
    static const Fn fn = reinterpret_cast<Fn>(symbol(#name));                         \
    if (!fn) return unavailable<R>();                                                 \
    return fn args;                                                                   \
  }

KIV_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags))
KIV_CURL_FORWARD(CURL*, curl_easy_init, (void), ())
KIV_CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * c), (c))
KIV_CURL_FORWARD(void, curl_easy_cleanup, (CURL * c), (c))
KIV_CURL_FORWARD(char*, curl_easy_escape, (CURL * c, const char* s, int n), (c, s, n))
KIV_CURL_FORWARD(void, curl_free, (void* p), (p))
KIV_CURL_FORWARD(curl_slist*, curl_slist_append, (curl_slist * l, const char* s), (l, s))
KIV_CURL_FORWARD(void, curl_slist_free_all, (curl_slist * l), (l))
KIV_CURL_FORWARD(int, curl_strnequal, (const char* a, const char* b, size_t n), (a, b, n))

extern "C" __attribute__((visibility("hidden"))) const char* curl_easy_strerror(CURLcode code) {
  using Fn = const char* (*)(CURLcode);
  static const Fn fn = reinterpret_cast<Fn>(symbol("curl_easy_strerror"));
  return fn ? fn(code) : "the network library (libcurl.so.4) cannot be opened";
}

// An option's number tells the type of its one argument, as libcurl itself reads it.
extern "C" __attribute__((visibility("hidden"))) CURLcode curl_easy_setopt(CURL* c, CURLoption option, ...) {
  using Fn = CURLcode (*)(CURL*, CURLoption, ...);
  static const Fn fn = reinterpret_cast<Fn>(symbol("curl_easy_setopt"));
  if (!fn) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    rc = fn(c, option, va_arg(ap, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    rc = fn(c, option, va_arg(ap, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    // Function pointers travel as one; POSIX lets them pass through a data pointer's size.
    rc = fn(c, option, va_arg(ap, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    rc = fn(c, option, va_arg(ap, curl_off_t));
  } else {
    rc = fn(c, option, va_arg(ap, void*));
  }
  va_end(ap);
  return rc;
}

// Every kind of information is written through the one pointer argument.
extern "C" __attribute__((visibility("hidden"))) CURLcode curl_easy_getinfo(CURL* c, CURLINFO info, ...) {
  using Fn = CURLcode (*)(CURL*, CURLINFO, ...);
  static const Fn fn = reinterpret_cast<Fn>(symbol("curl_easy_getinfo"));
  if (!fn) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, info);
  void* out = va_arg(ap, void*);
  va_end(ap);
  return fn(c, info, out);
}
