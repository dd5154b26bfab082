// Finds, reads and drives the library's windows from a second thread or another process.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace gw::wine {

// A top-level dialog window (class #32770) that is visible and passes the test; waits for it.
// The process is this one when processId is 0, any process when it is (DWORD)-1.
HWND WaitForDialog(const std::function<bool(HWND)>& matches, DWORD timeoutMs, DWORD processId = 0);
bool WaitUntilGone(HWND window, DWORD timeoutMs);
// Polls the condition every few milliseconds until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

bool IsMainDialog(HWND window);
bool IsCustomDialog(HWND window);
bool IsFontDialog(HWND window);
bool IsMessageBox(HWND window);

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
std::wstring ControlText(HWND dialog, int id);

struct MessageBoxContent {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
};
// Waits for a message box, reads its caption and text from the box, then presses its OK button.
MessageBoxContent AnswerMessageBox(DWORD timeoutMs, DWORD processId = 0,
                                   const std::wstring& screenshotPath = L"");

// Presses a button the way a mouse click does, on the button's own thread.
void Click(HWND dialog, int id);
// Posts a key press and release to the window, as the keyboard would deliver it.
void PressKey(HWND window, UINT virtualKey);
// The window that has the keyboard focus on the dialog's thread.
HWND FocusOf(HWND dialog);
// Closes a dialog with its close box.
void CloseBox(HWND dialog);
// Moves the pointer to the screen point and presses and releases the left button, as hardware
// input: the system decides which window gets the click, so a disabled window gets nothing.
void MouseClick(POINT screenPoint);

// Saves the window as it shows on the screen into a 24-bit BMP file.
bool SaveScreenshot(HWND window, const std::wstring& path);

std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);

}  // namespace gw::wine
