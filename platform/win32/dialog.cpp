/*
 * Binds the portable dialog calls to user32. Dialogs are built from resource templates with Route
 * as their procedure, and the DialogProcedure pointer given at creation travels in the init
 * message into the dialog's user data, where later command messages find it. Message boxes go to
 * the installed answerer when one is set and reach the system only otherwise. The other calls cast
 * the opaque handles and forward to the matching Win32 function, turning BOOL into bool.
 */
#include "platform/dialog.h"


#include "platform/win32/windows_api.h"

// The seam names that user32 also defines as macros.
#undef MessageBox
#undef DialogBox
#undef CreateDialog

namespace Tsumiki::Platform {

namespace {

// Opaque window handles are the HWNDs themselves; this only casts.
HWND Window(WindowHandle handle) { return static_cast<HWND>(handle); }

// Routes WM_INITDIALOG and WM_COMMAND to the program's procedure, kept in
// the dialog's user data from initialisation on.
INT_PTR CALLBACK Route(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam here is the procedure pointer passed to DialogBoxParamA or CreateDialogParamA; it is
  // stored before OnInitialize, so a command sent during initialisation already finds it.
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    if (DialogProcedure* procedure = reinterpret_cast<DialogProcedure*>(lParam)) procedure->OnInitialize(dialog);
    return TRUE;
  }
  // Messages that arrive before WM_INITDIALOG find no stored pointer, hence the null check.
  DialogProcedure* procedure = reinterpret_cast<DialogProcedure*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Only the low word of wParam, the control id, reaches OnCommand; its bool decides whether the
  // message counts as handled.
  if (message == WM_COMMAND && procedure) return procedure->OnCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
  return FALSE;
}

}  // namespace

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t style) {
  // A set answerer replaces the system box entirely, and its return value is passed back as the
  // button id.
  if (MessageBoxAnswerer answerer = GetMessageBoxAnswerer()) return answerer(owner, text, caption, style);
  return MessageBoxA(Window(owner), text.c_str(), caption.c_str(), style);
}

std::intptr_t DialogBox(InstanceHandle instance, int templateId, WindowHandle owner, DialogProcedure* procedure) {
  return DialogBoxParamA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(templateId), Window(owner), Route,
                         reinterpret_cast<LPARAM>(procedure));
}

// Modeless: returns at once with the window or null; it is closed with DestroyDialog, and its
// input arrives only while PumpMessages runs.
WindowHandle CreateDialog(InstanceHandle instance, int templateId, WindowHandle owner, DialogProcedure* procedure) {
  return CreateDialogParamA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(templateId), Window(owner), Route,
                            reinterpret_cast<LPARAM>(procedure));
}

bool EndDialog(WindowHandle dialog, std::intptr_t result) { return ::EndDialog(Window(dialog), result) != FALSE; }
bool DestroyDialog(WindowHandle dialog) { return DestroyWindow(Window(dialog)) != FALSE; }
// Always true: ShowWindow returns the earlier visibility, not success.
bool ShowDialog(WindowHandle dialog) {
  ShowWindow(Window(dialog), SW_SHOWNORMAL);
  return true;
}

bool SetCaption(WindowHandle dialog, const std::string& text) {
  return SetWindowTextA(Window(dialog), text.c_str()) != FALSE;
}

bool SetItemText(WindowHandle dialog, int control, const std::string& text) {
  return SetDlgItemTextA(Window(dialog), control, text.c_str()) != FALSE;
}

std::string GetItemText(WindowHandle dialog, int control) {
  HWND item = GetDlgItem(Window(dialog), control);
  if (!item) return std::string();
  int length = GetWindowTextLengthA(item);
  // One extra byte for the terminator GetWindowTextA writes; a length of 5 gives a 6-byte buffer,
  // cut back by resize to the characters copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(item, text.data(), length + 1);
  // The copied count can fall below the estimate, and is 0 on failure, so the string keeps only
  // what was returned.
  text.resize(got > 0 ? got : 0);
  return text;
}

bool EnableItem(WindowHandle dialog, int control, bool enable) {
  HWND item = GetDlgItem(Window(dialog), control);
  if (!item) return false;
  // EnableWindow returns the earlier state, not success, so its result is ignored.
  EnableWindow(item, enable ? TRUE : FALSE);
  return true;
}

void SetProgressRange(WindowHandle dialog, int control, int low, int high) {
  // MAKELPARAM packs each limit into 16 bits, so only limits from 0 to 65535 survive.
  SendDlgItemMessageA(Window(dialog), control, PBM_SETRANGE, 0, MAKELPARAM(low, high));
}

void SetProgressPosition(WindowHandle dialog, int control, int position) {
  SendDlgItemMessageA(Window(dialog), control, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void SetItemImage(WindowHandle dialog, int control, BitmapHandle bitmap) {
  SendDlgItemMessageA(Window(dialog), control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

void SetItemShield(WindowHandle dialog, int control, bool shield) {
  // lParam 1 shows the shield icon on the button, 0 removes it.
  constexpr UINT kSetShield = 0x160C;  // BCM_SETSHIELD
  SendDlgItemMessageA(Window(dialog), control, kSetShield, 0, shield ? 1 : 0);
}

BitmapHandle LoadBitmapFile(const std::string& path) {
  // Sizes of 0 keep the file's own dimensions; the result is freed with DeleteBitmap.
  return LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
}

void DeleteBitmap(BitmapHandle bitmap) {
  if (bitmap) DeleteObject(static_cast<HGDIOBJ>(bitmap));
}

void PumpMessages(WindowHandle dialog) {
  MSG message;
  // PM_REMOVE without waiting: the loop ends once the thread's queue is empty, taking messages for
  // any of its windows.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // IsDialogMessageA gives the dialog its Tab, Enter and Escape handling; only messages it does
    // not consume are dispatched.
    if (!IsDialogMessageA(Window(dialog), &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

void Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

// Windows reads the templates from the program's resources.
void RegisterDialogTemplates(const std::vector<DialogTemplate>&) {}

}  // namespace Tsumiki::Platform
