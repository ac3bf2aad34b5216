// Just enough COM to implement WebView2's callback and option interfaces and to hold what it
// hands back, without ATL or WRL's runtime classes (MinGW has neither).
#pragma once

// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <wrl/client.h>

#include "infra/os/wide_text_windows.hpp"

namespace zelq::app {

using Microsoft::WRL::ComPtr;

// A string COM allocated for us (an out-parameter), freed when it goes.
struct CoString {
  LPWSTR p = nullptr;

  CoString() = default;
  CoString(const CoString&) = delete;
  CoString& operator=(const CoString&) = delete;
  ~CoString() { ::CoTaskMemFree(p); }

  std::string utf8() const { return p ? narrow(p) : std::string(); }
};

// A copy of `text` in `*out` that the caller frees (CoTaskMemFree), as a COM getter returns it.
inline HRESULT co_string(const std::wstring& text, LPWSTR* out) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

// IUnknown for an object of one or more interfaces; `Self::find(iid)` answers which, null for
// none. Made with one reference. Objects are made and released on the GUI thread, but WebView2
// may hold them elsewhere: counts are atomic.
template <class Self, class... Interfaces>
class ComObject : public Interfaces... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = static_cast<Self*>(this)->find(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete static_cast<Self*>(this);
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

// Takes over the one reference a new object is made with.
template <class Object>
ComPtr<Object> adopt(Object* object) {
  ComPtr<Object> p;
  p.Attach(object);
  return p;
}

// A completion or event handler calling a function; `Method` is the interface's Invoke.
template <class Interface, class Method>
class Handler;
template <class Interface, class... Args>
class Handler<Interface, HRESULT (Interface::*)(Args...)> final
    : public ComObject<Handler<Interface, HRESULT (Interface::*)(Args...)>, Interface> {
 public:
  Handler(const IID& iid, std::function<HRESULT(Args...)> f) : m_iid(iid), m_f(std::move(f)) {}
  void* find(REFIID iid) {
    return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, m_iid) ? static_cast<Interface*>(this)
                                                                   : nullptr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return m_f(args...); }

 private:
  const IID& m_iid;
  std::function<HRESULT(Args...)> m_f;
};

// A handler of `Interface` (whose id is `iid`, which must outlive it) that calls `f`.
template <class Interface, class F>
ComPtr<Interface> handler(const IID& iid, F f) {
  using H = Handler<Interface, decltype(&Interface::Invoke)>;
  return adopt<Interface>(new H(iid, std::move(f)));
}

}  // namespace zelq::app
