// ui_automation: a console helper that drives another program's dialogs in
// the same Wine session, for the Windows end-to-end tests.
//
// This is test code run only under Wine/Windows. It talks to user32
// directly: the one file outside platform/win32 that includes <windows.h>.
// Only the tests build it (tests/CMakeLists.txt); the product never links it.
//
// A window is named by its caption (as given on the command line, compared
// with the caption the system holds) and, where a command names a control,
// is the visible top-level window with that caption that has the control.
// Texts are printed as UTF-8. Exit code: 0 done, 1 time limit reached (or
// no such bitmap, or a process that could not be ended), 2 bad usage,
// 3 a text that does not fit (fit).
//
//   wait    <caption> <id> <seconds>             a window with control <id>
//   gone    <caption> <id> <seconds>             no such window any more
//   dump    <caption> <id> <seconds>             "id<TAB>class<TAB>text" lines
//   text    <caption> <id> <seconds>             the control's text
//   wait-text    <caption> <id> <prefix> <seconds>   text starts with prefix
//   wait-percent <caption> <id> <n> <seconds>        leading number >= n
//   watch   <caption> <seconds> <id>...          "<ms> <id> <text>" for every
//                                                change until the window goes
//   press   <caption> <id> <seconds>             once enabled, posts WM_COMMAND
//   escape  <caption> <id> <seconds>             once enabled, posts the Escape
//                                                key to the control
//   post    <caption> <id> <command> <seconds>   posts WM_COMMAND <command> to
//                                                the window with control <id>
//                                                (a message box's Cancel, say)
//   kill    <caption> <id> <n> <seconds>         once the control's leading number
//                                                is >= n, ends the process that
//                                                owns the window at once
//                                                (TerminateProcess), waits until
//                                                it has ended; prints the text
//                                                seen and the process id
//   state   <caption> <id> <seconds>             "enabled" or "disabled"
//   rect    <caption> <id> <seconds>             the control's screen rectangle
//                                                as "<width>x<height>+<x>+<y>"
//   bitmap  <module> <resource id>               "<width> <height> <bits>"
//   fit     <caption> <id> <seconds> [<module> <dialog id>]
//                                                measures the text of every
//                                                static text and button of the
//                                                window in its font: one line
//                                                "<id> <class> <needed> <room>
//                                                fits|CUT|shortened <text>" each;
//                                                exit 3 when one does not fit.
//                                                The font: the dialog template's
//                                                (module and id given), else the
//                                                message box font
// A progress bar's text is "position N", a bitmap static's "<image handle>".
#include <windows.h>
#include <commctrl.h>

#include <fcntl.h>
#include <io.h>

#include "console_text.h"
#include "text_fit.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const int kTimedOut = 1;
const int kUsage = 2;

// Asks a control for a number with a short time limit; false when the
// target did not answer in time (it may sleep without pumping messages).
bool AskNumber(HWND window, UINT message, LRESULT* value) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 200, &result)) return false;
  *value = static_cast<LRESULT>(result);
  return true;
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t className[64] = {0};
  GetClassNameW(window, className, 64);
  return lstrcmpiW(className, name) == 0;
}

bool IsBitmapStatic(HWND window) {
  return IsClass(window, L"Static") && (GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
}

// Controls whose value is asked for with a message rather than read.
bool IsAsked(HWND window) { return IsClass(window, L"msctls_progress32") || IsBitmapStatic(window); }

// What a control shows: its text as the system keeps it (for another
// process's window this sends no message, so a busy target cannot block the
// helper); for a progress bar "position N", for a bitmap static
// "<image H>" with the bitmap's handle. An empty result means "no answer".
std::wstring TextOf(HWND window) {
  LRESULT value = 0;
  wchar_t number[48];
  if (IsClass(window, L"msctls_progress32")) {
    if (!AskNumber(window, PBM_GETPOS, &value)) return std::wstring();
    swprintf(number, 48, L"position %ld", static_cast<long>(value));
    return number;
  }
  if (IsBitmapStatic(window)) {
    if (!AskNumber(window, STM_GETIMAGE, &value)) return std::wstring();
    swprintf(number, 48, L"<image %lx>", static_cast<unsigned long>(value));
    return number;
  }
  int length = GetWindowTextLengthW(window);
  std::vector<wchar_t> buffer(static_cast<size_t>(length > 0 ? length : 0) + 2, L'\0');
  int copied = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

struct Search {
  std::wstring caption;
  int control;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  Search* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t caption[512] = {0};
  GetWindowTextW(window, caption, 512);
  if (search->caption != caption) return TRUE;
  if (search->control != 0 && GetDlgItem(window, search->control) == nullptr) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindTopLevel(const std::wstring& caption, int control) {
  Search search = {caption, control, nullptr};
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls every 5 ms until check() is true or the time is up.
template <typename Check>
bool PollUntil(double seconds, Check check) {
  DWORD limit = static_cast<DWORD>(seconds * 1000);
  DWORD start = GetTickCount();
  for (;;) {
    if (check()) return true;
    if (GetTickCount() - start >= limit) return false;
    Sleep(5);
  }
}

HWND WaitControl(const std::wstring& caption, int id, double seconds) {
  HWND control = nullptr;
  PollUntil(seconds, [&] {
    HWND window = FindTopLevel(caption, id);
    control = window ? GetDlgItem(window, id) : nullptr;
    return control != nullptr;
  });
  return control;
}

int TimedOut(const std::wstring& caption, const char* what) {
  std::fprintf(stderr, "ui_automation: time limit reached waiting for %s in \"%s\"\n", what,
               ToUtf8(caption).c_str());
  return kTimedOut;
}

struct DumpContext {
  HWND parent;
};

BOOL CALLBACK PrintControl(HWND child, LPARAM param) {
  DumpContext* context = reinterpret_cast<DumpContext*>(param);
  if (GetParent(child) != context->parent) return TRUE;
  wchar_t className[128] = {0};
  GetClassNameW(child, className, 128);
  char id[16];
  std::snprintf(id, sizeof id, "%d", GetDlgCtrlID(child));
  PrintLine(std::string(id) + "\t" + ToUtf8(className) + "\t" + ToUtf8(TextOf(child)));
  return TRUE;
}

// The leading decimal number of a text such as " 45 %", or -1.
long LeadingNumber(const std::wstring& text) {
  const wchar_t* p = text.c_str();
  while (*p == L' ') ++p;
  if (*p < L'0' || *p > L'9') return -1;
  return std::wcstol(p, nullptr, 10);
}

int Watch(const std::wstring& caption, double seconds, const std::vector<int>& ids) {
  HWND window = nullptr;
  if (!PollUntil(seconds, [&] { return (window = FindTopLevel(caption, ids[0])) != nullptr; })) {
    return TimedOut(caption, "the window");
  }
  DWORD start = GetTickCount();
  std::vector<std::wstring> last(ids.size());
  std::vector<bool> seen(ids.size(), false);
  bool ended = PollUntil(seconds, [&] {
    if (!IsWindow(window) || !IsWindowVisible(window)) return true;
    for (size_t i = 0; i < ids.size(); ++i) {
      HWND control = GetDlgItem(window, ids[i]);
      if (!control || !IsWindow(control)) continue;
      std::wstring text = TextOf(control);
      if (text.empty() && IsAsked(control)) continue;  // no answer this time
      if (seen[i] && text == last[i]) continue;
      seen[i] = true;
      last[i] = text;
      char head[32];
      std::snprintf(head, sizeof head, "%lu %d ", static_cast<unsigned long>(GetTickCount() - start), ids[i]);
      PrintLine(head + ToUtf8(text));
    }
    return false;
  });
  return ended ? 0 : TimedOut(caption, "the window to close");
}

int Bitmap(const std::wstring& module, int id) {
  HMODULE image = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!image) {
    std::fprintf(stderr, "ui_automation: cannot load %s\n", ToUtf8(module).c_str());
    return kTimedOut;
  }
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(image, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                                   LR_CREATEDIBSECTION));
  int result = kTimedOut;
  BITMAP info;
  if (bitmap && GetObjectW(bitmap, sizeof info, &info) == sizeof info) {
    char line[64];
    std::snprintf(line, sizeof line, "%ld %ld %d", info.bmWidth, info.bmHeight, info.bmBitsPixel);
    PrintLine(line);
    result = 0;
  } else {
    std::fprintf(stderr, "ui_automation: no bitmap %d in %s\n", id, ToUtf8(module).c_str());
  }
  if (bitmap) DeleteObject(bitmap);
  FreeLibrary(image);
  return result;
}

// Ends the process that owns a window, as a crash or a kill from the task
// manager would: no clean-up of its own runs. Returns once the process has
// ended, so its handles are closed when the caller looks at its files.
int KillOwner(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == 0 || pid == GetCurrentProcessId()) return 1;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!process) {
    std::fprintf(stderr, "ui_automation: cannot open process %lu (error %lu)\n", static_cast<unsigned long>(pid),
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  const bool ended = TerminateProcess(process, 1) && WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
  CloseHandle(process);
  if (!ended) {
    std::fprintf(stderr, "ui_automation: process %lu did not end\n", static_cast<unsigned long>(pid));
    return 1;
  }
  char line[32];
  std::snprintf(line, sizeof line, "%lu", static_cast<unsigned long>(pid));
  PrintLine(line);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: ui_automation wait|gone|dump|text <caption> <id> <seconds>\n"
               "       ui_automation wait-text <caption> <id> <prefix> <seconds>\n"
               "       ui_automation wait-percent <caption> <id> <n> <seconds>\n"
               "       ui_automation watch <caption> <seconds> <id>...\n"
               "       ui_automation press|escape|state|rect <caption> <id> <seconds>\n"
               "       ui_automation kill <caption> <id> <n> <seconds>\n"
               "       ui_automation post <caption> <id> <command> <seconds>\n"
               "       ui_automation bitmap <module> <resource id>\n"
               "       ui_automation fit <caption> <id> <seconds> [<module> <dialog id>]\n");
  return kUsage;
}

int Run(const std::vector<std::wstring>& args) {
  if (args.size() < 3) return Usage();
  const std::wstring& command = args[0];
  const std::wstring& caption = args[1];
  int id = _wtoi(args[2].c_str());
  double seconds = _wtof(args.back().c_str());

  if (command == L"bitmap") return args.size() == 3 ? Bitmap(caption, id) : Usage();
  if (command == L"fit") {
    if (args.size() != 4 && args.size() != 6) return Usage();
    HWND control = WaitControl(caption, id, _wtof(args[3].c_str()));
    if (!control) return TimedOut(caption, "the window");
    if (args.size() == 4) return CheckTextsFit(GetParent(control), MessageBoxFont());
    HFONT font = DialogTemplateFont(args[4], _wtoi(args[5].c_str()));
    return font ? CheckTextsFit(GetParent(control), font) : kTimedOut;
  }
  if (command == L"watch") {
    if (args.size() < 4) return Usage();
    std::vector<int> ids;
    for (size_t i = 3; i < args.size(); ++i) ids.push_back(_wtoi(args[i].c_str()));
    return Watch(caption, _wtof(args[2].c_str()), ids);
  }
  if (command == L"wait-text" || command == L"wait-percent" || command == L"kill") {
    if (args.size() != 5) return Usage();
    const std::wstring& wanted = args[3];
    bool percent = command != L"wait-text";
    long threshold = _wtol(wanted.c_str());
    HWND window = nullptr;
    std::wstring text;
    bool matched = PollUntil(seconds, [&] {
      window = FindTopLevel(caption, id);
      if (!window) return false;
      text = TextOf(GetDlgItem(window, id));
      return percent ? LeadingNumber(text) >= threshold : text.compare(0, wanted.size(), wanted) == 0;
    });
    if (!matched) return TimedOut(caption, "the control's text");
    // Ended the moment the text is seen: no second look that costs time.
    if (command == L"kill") {
      PrintLine(ToUtf8(text));
      return KillOwner(window);
    }
    PrintLine(ToUtf8(TextOf(WaitControl(caption, id, 0))));
    return 0;
  }
  if (command == L"post") {
    if (args.size() != 5) return Usage();
    HWND control = WaitControl(caption, id, seconds);
    if (!control) return TimedOut(caption, "the window");
    int posted = _wtoi(args[3].c_str());
    return PostMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(posted, BN_CLICKED), 0) ? 0 : 1;
  }
  if (args.size() != 4) return Usage();
  if (command == L"gone") {
    return PollUntil(seconds, [&] { return FindTopLevel(caption, id) == nullptr; }) ? 0
                                                                                    : TimedOut(caption, "no window");
  }
  HWND control = WaitControl(caption, id, seconds);
  if (!control) return TimedOut(caption, "the window");
  HWND window = GetParent(control);
  if (command == L"wait") return 0;
  if (command == L"text") {
    PrintLine(ToUtf8(TextOf(control)));
    return 0;
  }
  if (command == L"state") {
    PrintLine(IsWindowEnabled(control) ? "enabled" : "disabled");
    return 0;
  }
  if (command == L"rect") {
    RECT box;
    if (!GetWindowRect(control, &box)) return 1;
    char line[64];
    std::snprintf(line, sizeof line, "%ldx%ld+%ld+%ld", box.right - box.left, box.bottom - box.top, box.left,
                  box.top);
    PrintLine(line);
    return 0;
  }
  if (command == L"dump") {
    DumpContext context = {window};
    EnumChildWindows(window, PrintControl, reinterpret_cast<LPARAM>(&context));
    return 0;
  }
  if (command == L"press" || command == L"escape") {
    // Posted, not sent: the press may open a modal box in the target.
    if (!PollUntil(seconds, [&] { return IsWindowEnabled(control) != FALSE; })) {
      return TimedOut(caption, "the control to be enabled");
    }
    if (command == L"escape") {
      // The target's message loop hands keys to its dialog handling, which
      // turns Escape into the command of control 2.
      bool posted = PostMessageW(control, WM_KEYDOWN, VK_ESCAPE, 0x00010001) &&
                    PostMessageW(control, WM_KEYUP, VK_ESCAPE, 0xC0010001);
      return posted ? 0 : 1;
    }
    return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control)) ? 0
                                                                                                            : 1;
  }
  return Usage();
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end with \n, not \r\n
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(argv[i]);
  if (argv) LocalFree(argv);
  return Run(args);
}
