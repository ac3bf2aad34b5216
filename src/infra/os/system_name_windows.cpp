/*
 * Builds the Windows system name from the version ntdll's RtlGetVersion reports and the native
 * processor architecture.
 */
#include <string>
#include <windows.h>

#include "infra/os/system_name.hpp"

namespace zelq::platform {

namespace {

std::string machine() {
  SYSTEM_INFO info{};
  // GetNativeSystemInfo gives the machine's own architecture, so a 32-bit build on 64-bit Windows
  // still reports x86_64.
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return "x86_64";
    case PROCESSOR_ARCHITECTURE_ARM64:
      return "arm64";
    case PROCESSOR_ARCHITECTURE_INTEL:
      return "x86";
    default:
      return "?";
  }
}

}  // namespace

std::string system_name() {
  // GetVersionEx answers what the program's manifest declares, not what runs: ntdll tells.
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto get = ntdll ? reinterpret_cast<GetVersion>(
                       reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                         : nullptr;
  // RtlGetVersion is looked up at run time; when it is absent, or its status is nonzero, the text
  // is only "Windows" and the architecture, such as "Windows x86_64".
  if (get == nullptr || get(&version) != 0) return "Windows " + machine();
  return "Windows " + std::to_string(version.dwMajorVersion) + "."
         + std::to_string(version.dwMinorVersion) + "." + std::to_string(version.dwBuildNumber)
         + " " + machine();
}

}  // namespace zelq::platform
