// Window automation for the dialog tests: polling, reading controls, clicks, keys, screenshots.
#include "win_automation.h"

#include <commctrl.h>

#include <cstdio>
#include <vector>

namespace gw::wine {

namespace {

// The pause between two tests of a condition in WaitFor.
constexpr DWORD kPollMs = 10;
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;
// The face list of the common font dialog.
constexpr int kFontFaceList = 0x470;

// Carries the search through the LPARAM of EnumWindows. It borrows the predicate, which has to
// live until the enumeration returns.
struct Search {
  const std::function<bool(HWND)>* matches;
  DWORD processId;
  HWND found;
};

// Returning TRUE continues the enumeration; FALSE ends it with the first match. The caller's
// predicate runs last, on visible dialogs of the wanted process.
BOOL CALLBACK VisitTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // A process id of -1, as a DWORD 0xFFFFFFFF, accepts windows of any process.
  const bool anyProcess = search->processId == static_cast<DWORD>(-1);
  if ((!anyProcess && owner != search->processId) || !IsWindowVisible(window)) return TRUE;
  // #32770 is the system's window class for dialogs, message boxes included.
  if (ClassName(window) != L"#32770") return TRUE;
  if (!(*search->matches)(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

// Tests before looking at the clock, so the condition is tried at least once even with a timeout
// of 0. The 64-bit tick count spares it the wrap of the 32-bit one after about 49.7 days.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (true) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(kPollMs);
  }
}

// Process id 0 stands for the calling process. Returns null when no dialog matches in time.
HWND WaitForDialog(const std::function<bool(HWND)>& matches, DWORD timeoutMs, DWORD processId) {
  Search search{&matches, processId ? processId : GetCurrentProcessId(), nullptr};
  WaitFor(
      [&] {
        EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  return search.found;
}

// A window that is merely hidden counts as gone too.
bool WaitUntilGone(HWND window, DWORD timeoutMs) {
  return WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

std::wstring ClassName(HWND window) {
  // A class name has at most 256 characters. The zeroed buffer makes a failed call return an empty
  // string.
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// Sends the messages itself because GetWindowTextW cannot read a control's text in another
// process. The call waits for the window's thread to answer.
std::wstring WindowText(HWND window) {
  const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

// A missing control gives the same empty text as an empty one.
std::wstring ControlText(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? WindowText(control) : L"";
}

// The class is compared as well, since another dialog might use the same id for something else.
bool IsMainDialog(HWND window) {
  const HWND bar = GetDlgItem(window, 1001);
  return bar && ClassName(bar) == L"msctls_progress32";
}

bool IsCustomDialog(HWND window) { return GetDlgItem(window, 1005) && GetDlgItem(window, 1003); }

bool IsFontDialog(HWND window) { return GetDlgItem(window, kFontFaceList) != nullptr; }

// The other dialogs are ruled out first, so that a control with this id is not enough to take one
// of them for a message box.
bool IsMessageBox(HWND window) {
  return !IsMainDialog(window) && !IsCustomDialog(window) && !IsFontDialog(window) &&
         GetDlgItem(window, kMessageBoxTextId) != nullptr;
}

// Text and picture are taken before the click, which ends the window. If no box appears in time,
// the content comes back with a null window and nothing is clicked.
MessageBoxContent AnswerMessageBox(DWORD timeoutMs, DWORD processId,
                                   const std::wstring& screenshotPath) {
  MessageBoxContent content;
  content.window = WaitForDialog(IsMessageBox, timeoutMs, processId);
  if (!content.window) return content;
  content.caption = WindowText(content.window);
  content.text = ControlText(content.window, kMessageBoxTextId);
  if (!screenshotPath.empty()) SaveScreenshot(content.window, screenshotPath);
  Click(content.window, IDOK);
  // Without this wait the next search could find the same box again.
  WaitUntilGone(content.window, 5000);
  return content;
}

// Posts instead of sending: a click may open a modal dialog, and a sent message would not return
// until that closes. A missing button is ignored.
void Click(HWND dialog, int id) {
  if (const HWND button = GetDlgItem(dialog, id)) PostMessageW(button, BM_CLICK, 0, 0);
}

void PressKey(HWND window, UINT virtualKey) {
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  // The low word is the repeat count and the scan code starts at bit 16. The release also sets
  // bits 30 and 31, for a key that was down and is going up. Enter, scan code 0x1C, gives
  // 0x001C0001 and then 0xC01C0001.
  PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
  PostMessageW(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30));
}

// GetFocus would see the calling thread's focus alone; this asks the thread that owns the dialog.
// Null when the query fails or nothing has the focus.
HWND FocusOf(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// Takes the route of the close button in the title bar, and is posted so that the caller does not
// wait.
void CloseBox(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

void MouseClick(POINT screenPoint) {
  // Absolute pointer positions run from 0 to 65535 across the primary screen.
  const LONG x = MulDiv(screenPoint.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  const LONG y = MulDiv(screenPoint.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  INPUT inputs[3] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
  }
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  // Passing the three events in one call keeps other input from slipping between the move, the
  // press and the release.
  SendInput(3, inputs, sizeof(INPUT));
}

// Copies from the screen, not from the window, so whatever covers the window ends up in the
// picture. Returns true when the complete file was written.
bool SaveScreenshot(HWND window, const std::wstring& path) {
  Sleep(150);  // let the window finish painting
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bitmap owns the memory behind bits, so the pixels have to be written out before
  // DeleteObject.
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // GDI may hold drawing back in a batch; this completes the copy before the pixels are read
  // directly.
  GdiFlush();
  // BMP rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304.
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD imageSize = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  header.bfSize = header.bfOffBits + imageSize;
  bool saved = false;
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    saved = fwrite(&header, sizeof(header), 1, file) == 1 &&
            fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file) == 1 &&
            fwrite(bits, imageSize, 1, file) == 1;
    fclose(file);
  }
  // A bitmap must not be deleted while it is selected, so the previous one goes back first.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

std::wstring WideFromUtf8(const std::string& utf8) {
  // The conversion call treats a length of 0 as an error, so an empty text is answered here.
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// The reverse of WideFromUtf8, with the same two calls and the same early answer for an empty
// text.
std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace gw::wine
