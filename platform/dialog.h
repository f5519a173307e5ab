// Message boxes and dialogs from resource templates, with a portable
// dialog procedure. On Windows these are the real user32 dialogs; the native
// port answers them from a UI script, on a terminal, or not at all (see the
// README), and can log every event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace Tsumiki::Platform {

using WindowHandle = void*;
using BitmapHandle = void*;

// MessageBoxA styles (MB_*).
enum : std::uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbAbortRetryIgnore = 0x2,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbSystemModal = 0x1000,
};

// Answers of MessageBoxA (ID*); 0 when no box could be shown.
enum : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t style);

// Test hook: while set, MessageBox asks this function instead of showing a
// box and returns its answer (the native port still logs the event). Null
// puts the normal boxes back.
using MessageBoxAnswerer = int (*)(WindowHandle owner, const std::string& text, const std::string& caption,
                                   std::uint32_t style);
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// The answerer set, or null; each backend's MessageBox asks it first.
MessageBoxAnswerer GetMessageBoxAnswerer();

// The program's side of a dialog: initialisation and commands (WM_INITDIALOG
// and WM_COMMAND of a control). OnCommand returns whether it handled it.
class DialogProcedure {
 public:
  virtual ~DialogProcedure() = default;
  virtual void OnInitialize(WindowHandle /*dialog*/) {}
  virtual bool OnCommand(WindowHandle /*dialog*/, int /*control*/) { return false; }
};

// DialogBoxParamA: runs a modal dialog to its end; its EndDialog result, or
// -1 when it could not be shown.
std::intptr_t DialogBox(InstanceHandle instance, int templateId, WindowHandle owner, DialogProcedure* procedure);
// CreateDialogParamA: a modeless dialog, or null.
WindowHandle CreateDialog(InstanceHandle instance, int templateId, WindowHandle owner, DialogProcedure* procedure);
bool EndDialog(WindowHandle dialog, std::intptr_t result);
bool DestroyDialog(WindowHandle dialog);
bool ShowDialog(WindowHandle dialog);

bool SetCaption(WindowHandle dialog, const std::string& text);
bool SetItemText(WindowHandle dialog, int control, const std::string& text);
std::string GetItemText(WindowHandle dialog, int control);
bool EnableItem(WindowHandle dialog, int control, bool enable);
void SetProgressRange(WindowHandle dialog, int control, int low, int high);
void SetProgressPosition(WindowHandle dialog, int control, int position);
// STM_SETIMAGE with a bitmap (null for none).
void SetItemImage(WindowHandle dialog, int control, BitmapHandle bitmap);
// BCM_SETSHIELD.
void SetItemShield(WindowHandle dialog, int control, bool shield);

// LoadImageA from a file at its natural size; null when it cannot be loaded.
BitmapHandle LoadBitmapFile(const std::string& path);
void DeleteBitmap(BitmapHandle bitmap);

// Handles every waiting message of the calling thread (IsDialogMessageA for
// `dialog`, else translate and dispatch); returns when the queue is empty.
void PumpMessages(WindowHandle dialog);

void Sleep(std::uint32_t milliseconds);

// What the native port knows of a dialog template (on Windows the resource
// script is the template; this description must match it).
enum class ControlKind { Text, Button, Picture, Progress, Group };

struct ControlTemplate {
  int id;
  ControlKind kind;
  std::string text;  // initial text, CP932
};

struct DialogTemplate {
  int id;
  std::string caption;  // CP932
  std::vector<ControlTemplate> controls;
};

// Makes templates known to the native port; the Windows build reads its
// resources and ignores this.
void RegisterDialogTemplates(const std::vector<DialogTemplate>& templates);

}  // namespace Tsumiki::Platform
