// The notice is a modeless dialog box from template 101 of the engine's own
// module (platform/win32/notice.rc), with no owner window.
#include "platform/notice.h"

#include <windows.h>

namespace {

constexpr const char* EngineModuleName = "korvane 3-14.eng";
constexpr WORD NoticeTemplate = 101;

INT_PTR CALLBACK NoticeProcedure(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace

NoticeHandle ShowNotice() {
  HMODULE module = GetModuleHandleA(EngineModuleName);
  if (module == nullptr) return nullptr;
  HWND box =
      CreateDialogParamA(module, MAKEINTRESOURCEA(NoticeTemplate), nullptr, NoticeProcedure, 0);
  // No message loop runs while the tablebases register: paint it now.
  if (box != nullptr) UpdateWindow(box);
  return box;
}

void CloseNotice(NoticeHandle notice) {
  if (notice != nullptr) DestroyWindow(static_cast<HWND>(notice));
}
