// The notice while Eng1 registers the tablebases: a window hook on the
// calling thread sees the dialog come and go, and reads it just before it
// goes, while it stands on the screen.
#include "win/engine_host.h"

namespace {

struct NoticeSeen {
  int created = 0;   // dialog boxes created during Eng1
  int destroyed = 0; // and destroyed
  HWND window = nullptr;
  HWND owner = nullptr;
  bool visible = false;
  std::string caption, text;
};

NoticeSeen Seen;

// The system's dialog class, named "#32770" or by its atom.
constexpr WORD DialogClassAtom = 32770;

bool IsDialogClass(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return LOWORD(reinterpret_cast<uintptr_t>(name)) == DialogClassAtom;
  return std::string(name) == "#32770";
}

std::string WindowText(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA* create = reinterpret_cast<const CBT_CREATEWNDA*>(lParam)->lpcs;
    if (IsDialogClass(create->lpszClass)) {
      ++Seen.created;
      Seen.owner = create->hwndParent;
    }
  }
  char className[64] = "";
  if (code == HCBT_DESTROYWND && GetClassNameA(window, className, sizeof className) &&
      IsDialogClass(className)) {
    ++Seen.destroyed;
    Seen.window = window;
    Seen.visible = IsWindowVisible(window) != 0;
    Seen.caption = WindowText(window);
    Seen.text = WindowText(GetWindow(window, GW_CHILD));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(EngineHost, NoticeStandsWhileEng1RegistersTheTables) {
  // Without a display (Wine outside X) no window can be made at all.
  const HWND probe =
      CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) GTEST_SKIP() << "no display for windows";
  DestroyWindow(probe);

  const HHOOK hook = SetWindowsHookExA(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Seen = {};
  const int initialised = Initialise();
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(initialised, 0);
  EXPECT_EQ(Seen.created, 1);
  EXPECT_EQ(Seen.destroyed, 1);
  EXPECT_EQ(Seen.owner, nullptr);
  EXPECT_TRUE(Seen.visible);
  EXPECT_EQ(Seen.caption, "Korvane 3.14");
  EXPECT_EQ(Seen.text, "Korvane 3.14: loading endgame tables");
  EXPECT_FALSE(IsWindow(Seen.window));
}

} // namespace
