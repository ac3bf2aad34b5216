/*
 * Shows WebView2 start-up problems in a message box that blocks until closed, in Spanish or
 * English according to the user's interface language. Each language has one fixed table of three
 * texts, and the product name from config titles every box.
 */
#include "app/webview2_messages_windows.hpp"

#include <cwchar>
#include <string>

#include "config/app_config.hpp"
#include "infra/os/handle_windows.hpp"
#include "infra/os/wide_text_windows.hpp"

namespace zelq::app {
namespace {

// Only the primary language counts, so Spanish in any region gets Spanish.
bool spanish_system() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_SPANISH;
}

struct Texts {
  const wchar_t* runtime_missing;
  const wchar_t* loader_missing;
  const wchar_t* cannot_start;  // followed by the system's error text
};

constexpr Texts spanish{
    L"ZELQ TV INSTALL necesita Microsoft Edge WebView2 Runtime, que no está instalado en este "
    L"equipo.\n\nDescárgalo gratis de Microsoft en "
    L"https://go.microsoft.com/fwlink/p/?LinkId=2124703 (o busca «WebView2 Runtime» en "
    L"microsoft.com), instálalo y vuelve a abrir ZELQ TV INSTALL.",
    L"Falta el archivo WebView2Loader.dll junto a ZELQ TV INSTALL. Vuelve a instalar el "
    L"programa.",
    L"No se pudo iniciar la ventana de ZELQ TV INSTALL (WebView2): ",
};
constexpr Texts english{
    L"ZELQ TV INSTALL needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
    L"computer.\n\nDownload it free from Microsoft at "
    L"https://go.microsoft.com/fwlink/p/?LinkId=2124703 (or search microsoft.com for “WebView2 "
    L"Runtime”), install it and open ZELQ TV INSTALL again.",
    L"The file WebView2Loader.dll is missing beside ZELQ TV INSTALL. Please install the program "
    L"again.",
    L"The ZELQ TV INSTALL window could not start (WebView2): ",
};

// Decided anew on each call, from the language at that moment.
const Texts& texts() {
  return spanish_system() ? spanish : english;
}

// With no owner window the box stands alone, and MB_SETFOREGROUND brings it to the front.
void tell(const std::wstring& text, UINT icon) {
  const std::wstring title = widen(config::product_name);
  ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace

void tell_runtime_missing() {
  tell(texts().runtime_missing, MB_ICONWARNING);
}

void tell_loader_missing() {
  tell(texts().loader_missing, MB_ICONERROR);
}

void tell_cannot_start(HRESULT error) {
  wchar_t code[16];
  // The code becomes eight hex digits, e.g. E_FAIL gives " (0x80004005)": 13 characters plus the
  // terminator, within the 16 slots.
  std::swprintf(code, 16, L" (0x%08lX)", static_cast<unsigned long>(error));
  // The HRESULT is passed to error_text as a DWORD, and the line reads as the lead-in, then the
  // system's text, then the code.
  tell(texts().cannot_start + widen(error_text(static_cast<DWORD>(error))) + code, MB_ICONERROR);
}

}  // namespace zelq::app
