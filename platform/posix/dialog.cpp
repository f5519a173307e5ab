/*
 * Emulates Win32 dialogs and message boxes without windows. Registered templates supply each
 * dialog's controls, and a handle is a heap NativeDialog that stays valid while it is in
 * liveDialogs. Answers come from the active UI script first, then from the terminal, and the call
 * fails when neither is there. Every action is written as a JSON log line. A modal DialogBox loops
 * over presses until EndDialog marks it ended, while a modeless dialog queues presses from script
 * triggers and interrupts until PumpMessages delivers them. stateLock guards the shared state and
 * is released before the dialog procedure is called back.
 */
#include "platform/dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "platform/posix/end_signals.h"
#include "platform/posix/error.h"
#include "platform/posix/host_path.h"
#include "platform/posix/terminal.h"
#include "platform/posix/ui_log.h"
#include "platform/posix/ui_script.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

// A per-dialog copy of a template control; its text and enabled state change through SetItemText
// and EnableItem.
struct Control {
  int id;
  ControlKind kind;
  std::string text;
  bool enabled = true;
};

struct Press {
  int control;
  const char* source;
};

struct NativeDialog {
  int templateId;
  bool modal;
  DialogProcedure* procedure;
  std::vector<Control> controls;
  bool ended = false;
  std::intptr_t result = 0;
  // Presses queued by script triggers, drained by PumpMessages.
  std::deque<Press> pending;
  // A modeless dialog on the terminal asks when the program is interrupted.
  bool asksOnTerminal = false;
  // The end-request count when CreateDialog took the signal hold; DestroyDialog compares against
  // it.
  unsigned holdMark = 0;
};

// Only the file's host path is kept; no pixels are read.
struct NativeBitmap {
  std::string hostPath;
};

// Dialog state is touched by the main thread and, for message boxes, by
// worker threads; the lock is never held while the program's code runs.
std::mutex stateLock;
std::vector<DialogTemplate> templates;
// A handle is valid exactly while its dialog is in this set.
std::set<NativeDialog*> liveDialogs;
// The newest modeless dialog; only its text changes fire script triggers.
NativeDialog* currentModeless = nullptr;

std::string Utf8(const std::string& cp932) { return Cp932ToUtf8(cp932).value_or(cp932); }

// The caller must hold stateLock. A stale handle is only looked up in the set, never dereferenced,
// so it yields null.
NativeDialog* Live(WindowHandle handle) {
  NativeDialog* dialog = static_cast<NativeDialog*>(handle);
  return liveDialogs.count(dialog) ? dialog : nullptr;
}

Control* FindControl(NativeDialog& dialog, int id) {
  for (Control& control : dialog.controls)
    if (control.id == id) return &control;
  return nullptr;
}

struct BoxButtons {
  const char* name;
  std::vector<int> answers;
};

// Only the low four style bits choose the buttons; any value not listed falls back to a single OK.
BoxButtons ButtonsOf(std::uint32_t style) {
  switch (style & 0xF) {
    case kMbOkCancel: return {"okcancel", {kIdOk, kIdCancel}};
    case kMbAbortRetryIgnore: return {"abortretryignore", {kIdAbort, kIdRetry, kIdIgnore}};
    case kMbYesNoCancel: return {"yesnocancel", {kIdYes, kIdNo, kIdCancel}};
    case kMbYesNo: return {"yesno", {kIdYes, kIdNo}};
    case kMbRetryCancel: return {"retrycancel", {kIdRetry, kIdCancel}};
    default: return {"ok", {kIdOk}};
  }
}

const char* IconOf(std::uint32_t style) {
  switch (style & 0xF0) {
    case kMbIconError: return "error";
    case kMbIconQuestion: return "question";
    case kMbIconWarning: return "warning";
    case kMbIconInformation: return "information";
    default: return "none";
  }
}

struct AnswerName {
  int id;
  const char* word;
  const char* label;  // UTF-8
};

// `word` is used in script answers, the log and the terminal choice keys; `label` is what the
// terminal shows.
const AnswerName kAnswers[] = {
    {kIdOk, "ok", "OK"},           {kIdCancel, "cancel", u8"キャンセル"}, {kIdAbort, "abort", u8"中止"},
    {kIdRetry, "retry", u8"再試行"}, {kIdIgnore, "ignore", u8"無視"},      {kIdYes, "yes", u8"はい"},
    {kIdNo, "no", u8"いいえ"},
};

// An answer of 0 is logged as "failed".
const char* WordOf(int id) {
  for (const AnswerName& answer : kAnswers)
    if (answer.id == id) return answer.word;
  return "failed";
}

int IdOf(const std::string& word) {
  for (const AnswerName& answer : kAnswers)
    if (word == answer.word) return answer.id;
  return 0;
}

// Splits at each newline and drops a trailing CR, so "a\r\nb" gives ["a", "b"]. An empty text
// gives one empty line, and a final newline gives a trailing empty line.
std::vector<std::string> Lines(const std::string& cp932) {
  std::vector<std::string> lines;
  std::string text = Utf8(cp932);
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The script is consulted before the terminal. An exhausted script or "fail" yields 0. So does an
// answer the box has no button for: "yes" to an OK box maps to kIdYes, which is not among {kIdOk}.
int AskBox(const std::string& text, const std::string& caption, const BoxButtons& buttons) {
  UiScript& script = UiScript::Instance();
  if (script.Active()) {
    std::optional<std::string> answer = script.NextAnswer();
    if (!answer || *answer == "fail") return 0;
    int id = IdOf(*answer);
    for (int allowed : buttons.answers)
      if (allowed == id) return id;
    std::fprintf(stderr, "TSUMIKI_UI_SCRIPT: the answer \"%s\" does not fit a box with buttons %s\n", answer->c_str(),
                 buttons.name);
    return 0;
  }
  // With neither a script nor a terminal, the box fails with 0.
  if (!TerminalAvailable()) return 0;
  std::vector<TerminalChoice> choices;
  for (int id : buttons.answers)
    for (const AnswerName& answer : kAnswers)
      if (answer.id == id) choices.push_back({answer.word, answer.label});
  std::optional<std::string> chosen = TerminalAsk(Utf8(caption), Lines(text), choices);
  return chosen ? IdOf(*chosen) : 0;
}

// Boxes and dialogs are answered by the user at a terminal, not by a script.
bool AnsweredOnTerminal() { return TerminalAvailable() && !UiScript::Instance().Active(); }

// The texts of a modeless dialog on one terminal line.
void ShowProgressLine(NativeDialog& dialog) {
  // Callers hold stateLock. The texts are joined by two spaces, and an empty line is sent as one
  // space.
  if (dialog.modal || !AnsweredOnTerminal()) return;
  std::string line;
  for (const Control& control : dialog.controls)
    if (control.kind == ControlKind::Text && !control.text.empty()) line += (line.empty() ? "" : "  ") + Utf8(control.text);
  TerminalProgress(line.empty() ? " " : line);
}

void LogDialog(const NativeDialog& dialog, const char* action) {
  JsonLine line("dialog");
  line.Number("template", dialog.templateId).Bool("modal", dialog.modal).Raw("action", action);
  if (std::string(action) == "end") line.Number("result", dialog.result);
  line.Write();
}

JsonLine ItemLine(const NativeDialog& dialog, int control) {
  JsonLine line("item");
  line.Number("template", dialog.templateId).Number("control", control);
  return line;
}

// Returns null for an unknown template. Controls are copied with every one enabled.
NativeDialog* MakeDialog(int templateId, bool modal, DialogProcedure* procedure) {
  std::lock_guard<std::mutex> lock(stateLock);
  for (const DialogTemplate& found : templates) {
    if (found.id != templateId) continue;
    NativeDialog* dialog = new NativeDialog{templateId, modal, procedure, {}, false, 0, {}, false, 0};
    for (const ControlTemplate& control : found.controls) dialog->controls.push_back({control.id, control.kind, control.text});
    liveDialogs.insert(dialog);
    return dialog;
  }
  return nullptr;
}

// Runs without stateLock, because the procedure may call back into functions such as EndDialog
// that take it.
void Deliver(NativeDialog* dialog, const Press& press) {
  JsonLine("press").Number("template", dialog->templateId).Number("control", press.control).Raw("source", press.source).Write();
  if (dialog->procedure) dialog->procedure->OnCommand(dialog, press.control);
}

// The next control to press in a modal dialog, or nullopt when none can be had.
std::optional<Press> NextModalPress(NativeDialog& dialog) {
  UiScript& script = UiScript::Instance();
  if (script.Active()) {
    std::optional<std::string> answer = script.NextAnswer();
    if (!answer || *answer == "fail") return std::nullopt;
    char* end = nullptr;
    long id = std::strtol(answer->c_str(), &end, 10);
    // The whole answer must be a decimal number, so "7" presses control 7 while "" or "7a" are
    // rejected. Whether the id exists is not checked here.
    if (answer->empty() || *end) {
      std::fprintf(stderr, "TSUMIKI_UI_SCRIPT: the answer \"%s\" is no control of dialog %d\n", answer->c_str(),
                   dialog.templateId);
      return std::nullopt;
    }
    return Press{static_cast<int>(id), "script"};
  }
  if (!TerminalAvailable()) return std::nullopt;
  std::vector<std::string> lines;
  std::vector<TerminalChoice> choices;
  std::string caption;
  {
    std::lock_guard<std::mutex> lock(stateLock);
    for (const Control& control : dialog.controls) {
      // Only enabled buttons are offered; text and group controls become the shown lines.
      if (control.kind == ControlKind::Button && control.enabled)
        choices.push_back({std::to_string(control.id), Utf8(control.text)});
      else if ((control.kind == ControlKind::Text || control.kind == ControlKind::Group) && !control.text.empty())
        lines.push_back(Utf8(control.text));
    }
    caption = "dialog " + std::to_string(dialog.templateId);
  }
  std::optional<std::string> chosen = TerminalAsk(caption, lines, choices);
  if (!chosen) return std::nullopt;
  // The chosen key is the button id written by std::to_string above.
  return Press{std::atoi(chosen->c_str()), "terminal"};
}

}  // namespace

// A template whose id is already known is replaced in place, otherwise appended. Within `more`, a
// later duplicate replaces the earlier one.
void RegisterDialogTemplates(const std::vector<DialogTemplate>& more) {
  std::lock_guard<std::mutex> lock(stateLock);
  for (const DialogTemplate& added : more) {
    bool replaced = false;
    for (DialogTemplate& known : templates)
      if (known.id == added.id) {
        known = added;
        replaced = true;
      }
    if (!replaced) templates.push_back(added);
  }
}

// The owner is logged only when it is a live dialog. An installed answerer replaces the script and
// terminal entirely, and 0 is returned and logged as "failed".
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t style) {
  std::optional<long long> ownerTemplate;
  {
    std::lock_guard<std::mutex> lock(stateLock);
    if (NativeDialog* dialog = Live(owner)) ownerTemplate = dialog->templateId;
  }
  BoxButtons buttons = ButtonsOf(style);
  MessageBoxAnswerer answerer = GetMessageBoxAnswerer();
  int answer = answerer ? answerer(owner, text, caption, style) : AskBox(text, caption, buttons);
  JsonLine("messagebox")
      .Text("caption", caption)
      .Text("text", text)
      .Raw("buttons", buttons.name)
      .Raw("icon", IconOf(style))
      .OptionalNumber("owner", ownerTemplate)
      .Raw("answer", WordOf(answer))
      .Write();
  return answer;
}

std::intptr_t DialogBox(InstanceHandle, int templateId, WindowHandle, DialogProcedure* procedure) {
  UiScript& script = UiScript::Instance();
  std::optional<Press> first;
  if (script.Active()) {
    // The dialog's first answer decides whether it can be shown at all.
    NativeDialog probe{templateId, true, nullptr, {}, false, 0, {}, false, 0};
    first = NextModalPress(probe);
    if (!first) {
      JsonLine("dialog").Number("template", templateId).Bool("modal", true).Raw("action", "failed").Write();
      return -1;
    }
  } else if (!TerminalAvailable()) {
    // Without a script or terminal the call fails at once, with no log line.
    return -1;
  }
  NativeDialog* dialog = MakeDialog(templateId, true, procedure);
  if (!dialog) {
    Posix::FailWith(kErrorResourceNameNotFound);
    return -1;
  }
  LogDialog(*dialog, "create");
  LogDialog(*dialog, "show");
  // The procedure initializes before any press is read.
  if (procedure) procedure->OnInitialize(dialog);
  while (!dialog->ended) {
    // The probed first answer is used once, then presses are asked for each turn.
    std::optional<Press> press = first ? first : NextModalPress(*dialog);
    first.reset();
    if (!press) {
      // No more answers: the dialog closes as if it could not go on.
      dialog->result = -1;
      dialog->ended = true;
      LogDialog(*dialog, "end");
      break;
    }
    bool enabled = true;
    {
      std::lock_guard<std::mutex> lock(stateLock);
      Control* control = FindControl(*dialog, press->control);
      // A press on an id the dialog does not have still goes to the procedure; only a known
      // disabled control blocks it.
      enabled = !control || control->enabled;
    }
    if (!enabled) {
      std::fprintf(stderr, "TSUMIKI_UI: control %d of dialog %d is disabled; the press is ignored\n", press->control,
                   templateId);
      // The ignored press does not end the loop; the next one is asked for.
      continue;
    }
    Deliver(dialog, *press);
  }
  // The result is read before the dialog is deleted. It is set by EndDialog, or is -1 when the
  // answers ran out.
  std::intptr_t result = dialog->result;
  LogDialog(*dialog, "destroy");
  {
    std::lock_guard<std::mutex> lock(stateLock);
    // Removed under the lock so that later calls with this handle fail instead of touching freed
    // memory.
    liveDialogs.erase(dialog);
  }
  delete dialog;
  return result;
}

// Creates a modeless dialog and returns at once. The procedure's OnInitialize runs before
// currentModeless is set, so texts set during initialization fire no triggers.
WindowHandle CreateDialog(InstanceHandle, int templateId, WindowHandle, DialogProcedure* procedure) {
  NativeDialog* dialog = MakeDialog(templateId, false, procedure);
  if (!dialog) {
    Posix::FailWith(kErrorResourceNameNotFound);
    return nullptr;
  }
  LogDialog(*dialog, "create");
  if (AnsweredOnTerminal()) {
    // Ctrl-C and SIGTERM press "中止" while the dialog lives (PumpMessages).
    dialog->holdMark = AcquireSignalHold();
    OpenQuestionRoute();
    dialog->asksOnTerminal = true;
  }
  if (procedure) procedure->OnInitialize(dialog);
  {
    std::lock_guard<std::mutex> lock(stateLock);
    currentModeless = dialog;
  }
  return dialog;
}

// For a modal dialog, the DialogBox loop stops after the current press has been delivered.
bool EndDialog(WindowHandle handle, std::intptr_t result) {
  std::lock_guard<std::mutex> lock(stateLock);
  NativeDialog* dialog = Live(handle);
  if (!dialog) return Posix::FailWith(kErrorInvalidWindowHandle);
  dialog->ended = true;
  dialog->result = result;
  LogDialog(*dialog, "end");
  return true;
}

// Only modeless dialogs are destroyed here; DialogBox frees its own, so a modal handle is refused.
bool DestroyDialog(WindowHandle handle) {
  NativeDialog* dialog;
  {
    std::lock_guard<std::mutex> lock(stateLock);
    dialog = Live(handle);
    if (!dialog || dialog->modal) return Posix::FailWith(kErrorInvalidWindowHandle);
    liveDialogs.erase(dialog);
    if (currentModeless == dialog) currentModeless = nullptr;
  }
  LogDialog(*dialog, "destroy");
  if (AnsweredOnTerminal()) TerminalProgress("");
  if (dialog->asksOnTerminal) {
    // The route is closed before the count is taken, so no later signal becomes a question after
    // this point.
    CloseQuestionRoute();
    // An interruption the dialog did not get to ask about stands as an end request.
    if (TakeQuestions() > 0) RecordEndRequest();
    // On the last hold, a signal that requested the end since `holdMark` is raised again once the
    // previous handlers are back.
    ReleaseSignalHoldDelivering(dialog->holdMark);
  }
  delete dialog;
  return true;
}

bool ShowDialog(WindowHandle handle) {
  std::lock_guard<std::mutex> lock(stateLock);
  NativeDialog* dialog = Live(handle);
  if (!dialog) return Posix::FailWith(kErrorInvalidWindowHandle);
  LogDialog(*dialog, "show");
  ShowProgressLine(*dialog);
  return true;
}

bool SetCaption(WindowHandle handle, const std::string& text) {
  std::lock_guard<std::mutex> lock(stateLock);
  NativeDialog* dialog = Live(handle);
  if (!dialog) return Posix::FailWith(kErrorInvalidWindowHandle);
  JsonLine("caption").Number("template", dialog->templateId).Text("text", text).Write();
  return true;
}

// Each unfired trigger whose control and exact text match fires once and queues its press, which
// PumpMessages delivers.
bool SetItemText(WindowHandle handle, int id, const std::string& text) {
  std::lock_guard<std::mutex> lock(stateLock);
  NativeDialog* dialog = Live(handle);
  if (!dialog) return Posix::FailWith(kErrorInvalidWindowHandle);
  Control* control = FindControl(*dialog, id);
  if (!control) return Posix::FailWith(kErrorControlIdNotFound);
  control->text = text;
  ItemLine(*dialog, id).Text("text", text).Write();
  if (dialog == currentModeless) {
    for (Trigger& trigger : UiScript::Instance().Triggers()) {
      if (!trigger.fired && trigger.control == id && trigger.text == text) {
        trigger.fired = true;
        dialog->pending.push_back({trigger.press, "trigger"});
      }
    }
  }
  ShowProgressLine(*dialog);
  return true;
}

// An unknown dialog or control gives an empty string and sets no error.
std::string GetItemText(WindowHandle handle, int id) {
  std::lock_guard<std::mutex> lock(stateLock);
  NativeDialog* dialog = Live(handle);
  Control* control = dialog ? FindControl(*dialog, id) : nullptr;
  return control ? control->text : std::string();
}

// An unknown control is also reported as kErrorInvalidWindowHandle.
bool EnableItem(WindowHandle handle, int id, bool enable) {
  std::lock_guard<std::mutex> lock(stateLock);
  NativeDialog* dialog = Live(handle);
  Control* control = dialog ? FindControl(*dialog, id) : nullptr;
  if (!control) return Posix::FailWith(kErrorInvalidWindowHandle);
  control->enabled = enable;
  ItemLine(*dialog, id).Bool("enabled", enable).Write();
  return true;
}

// Progress values are only logged, and a dead handle is ignored without an error.
void SetProgressRange(WindowHandle handle, int id, int low, int high) {
  std::lock_guard<std::mutex> lock(stateLock);
  if (NativeDialog* dialog = Live(handle)) ItemLine(*dialog, id).Pair("range", low, high).Write();
}

void SetProgressPosition(WindowHandle handle, int id, int position) {
  std::lock_guard<std::mutex> lock(stateLock);
  if (NativeDialog* dialog = Live(handle)) ItemLine(*dialog, id).Number("position", position).Write();
}

// A null bitmap is logged as a null image.
void SetItemImage(WindowHandle handle, int id, BitmapHandle bitmap) {
  std::lock_guard<std::mutex> lock(stateLock);
  NativeDialog* dialog = Live(handle);
  if (!dialog) return;
  JsonLine line = ItemLine(*dialog, id);
  if (bitmap)
    line.Raw("image", static_cast<NativeBitmap*>(bitmap)->hostPath);
  else
    line.Null("image");
  line.Write();
}

void SetItemShield(WindowHandle handle, int id, bool shield) {
  std::lock_guard<std::mutex> lock(stateLock);
  if (NativeDialog* dialog = Live(handle)) ItemLine(*dialog, id).Bool("shield", shield).Write();
}

// Only the first 26 bytes are read. The file must start with "BM" and carry a known DIB header
// size, a little-endian value at offset 14. For example, bytes 28 00 00 00 give 40, which is
// accepted. A shorter file fails with kErrorInvalidData. The handle must be freed with
// DeleteBitmap.
BitmapHandle LoadBitmapFile(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return nullptr;
  int file = open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    Posix::FailWithErrno();
    return nullptr;
  }
  unsigned char header[26] = {};
  ssize_t got = read(file, header, sizeof header);
  close(file);
  // A Windows bitmap file: "BM", then a DIB header of a known size.
  unsigned dibSize = header[14] | header[15] << 8 | header[16] << 16 | static_cast<unsigned>(header[17]) << 24;
  if (got < static_cast<ssize_t>(sizeof header) || header[0] != 'B' || header[1] != 'M' ||
      (dibSize != 12 && dibSize != 40 && dibSize != 52 && dibSize != 56 && dibSize != 108 && dibSize != 124)) {
    Posix::FailWith(kErrorInvalidData);
    return nullptr;
  }
  return new NativeBitmap{*host};
}

void DeleteBitmap(BitmapHandle bitmap) { delete static_cast<NativeBitmap*>(bitmap); }

// Takes the queued presses under the lock, then delivers them one at a time. Each press re-checks
// the handle, because an earlier callback may have destroyed the dialog.
void PumpMessages(WindowHandle handle) {
  std::deque<Press> presses;
  NativeDialog* dialog;
  {
    std::lock_guard<std::mutex> lock(stateLock);
    dialog = Live(handle);
    if (!dialog) return;
    presses.swap(dialog->pending);
    if (dialog->asksOnTerminal && TakeQuestions() > 0) {
      // Ctrl-C (or SIGTERM) presses the dialog's "中止" button; while that
      // cannot be pressed, there is nothing to confirm and the request stands.
      int cancel = kIdCancel;
      // The last button whose text is "中止" wins, and kIdCancel is used when there is none. The
      // press is queued even if the dialog has no control with that id.
      for (const Control& control : dialog->controls)
        if (control.kind == ControlKind::Button && control.text == "中止") cancel = control.id;
      Control* button = FindControl(*dialog, cancel);
      // When the abort button exists but is disabled, the interruption becomes an end request
      // instead of a press.
      if (button && !button->enabled)
        RecordEndRequest();
      else
        presses.push_back({cancel, "interrupt"});
    }
  }
  for (const Press& press : presses) {
    {
      std::lock_guard<std::mutex> lock(stateLock);
      if (!Live(handle)) return;
      // A disabled control cannot be pressed, as on Windows.
      Control* control = FindControl(*dialog, press.control);
      if (control && !control->enabled) {
        std::fprintf(stderr, "TSUMIKI_UI: control %d of dialog %d is disabled; the press is ignored\n", press.control,
                     dialog->templateId);
        continue;
      }
    }
    Deliver(dialog, press);
  }
}

// Blocks the calling thread; no queued presses are delivered meanwhile.
void Sleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace Tsumiki::Platform
