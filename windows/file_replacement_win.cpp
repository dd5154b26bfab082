// Windows' own replacement calls; paths are UTF-8, as everywhere in the engine, whatever the
// system's code page.
#include "file_replacement_win.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace gw::win {

WindowsReplacement g_windowsReplacement;

namespace {

std::wstring Wide(const std::string& path) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
  }
  return wide;
}

std::string Narrow(const std::wstring& path) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), narrow.data(), size,
                        nullptr, nullptr);
  }
  return narrow;
}

// ReplaceFileW wants whole paths (Wine's refuses relative ones).
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool WindowsReplacement::CanReplace(const std::string& path, std::string* reason) {
  const std::wstring wide = Wide(path);
  if (!Exists(wide)) return true;
  // Replacing takes the right to delete the old file; a program that holds it open without sharing
  // that right would make the replacement fail after the whole run.
  const HANDLE file = CreateFileW(wide.c_str(), DELETE | GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = GetLastError() == ERROR_SHARING_VIOLATION
                  ? "'" + path + "' is held open by another program"
                  : "'" + path + "' may not be replaced";
    return false;
  }
  CloseHandle(file);
  return true;
}

bool WindowsReplacement::Replace(const std::string& temporary, const std::string& path) {
  const std::wstring target = FullPath(Wide(path));
  const std::wstring replacement = FullPath(Wide(temporary));
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return MoveFileExW(replacement.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  // ReplaceFileW carries the attributes over itself; some implementations don't, so they are
  // given to the new file first.
  SetFileAttributesW(replacement.c_str(),
                     attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  return ReplaceFileW(target.c_str(), replacement.c_str(), nullptr,
                      REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                      nullptr) != 0;
}

std::string WindowsReplacement::Resolve(const std::string& path) {
  // Opening follows every link; the handle then names the file it reached.
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FollowLinks(path);
  wchar_t buffer[MAX_PATH + 8];
  const DWORD length = GetFinalPathNameByHandleW(file, buffer, MAX_PATH + 8, VOLUME_NAME_DOS);
  CloseHandle(file);
  if (length == 0 || length >= MAX_PATH + 8) return FollowLinks(path);
  std::wstring resolved(buffer, length);
  if (resolved.rfind(L"\\\\?\\", 0) == 0) resolved.erase(0, 4);
  // A path that names no link stays as given, relative or not.
  const std::wstring given = Wide(path);
  wchar_t full[MAX_PATH + 8];
  const DWORD fullLength = GetFullPathNameW(given.c_str(), MAX_PATH + 8, full, nullptr);
  if (fullLength > 0 && lstrcmpiW(full, resolved.c_str()) == 0) return path;
  return Narrow(resolved);
}

std::FILE* WindowsReplacement::OpenForWriting(const std::string& path) {
  return _wfopen(Wide(path).c_str(), L"wb");
}

}  // namespace gw::win
