// The text-fit check: each control's text measured with DrawText(DT_CALCRECT)
// in its font against the room the control has for it.
#include "text_fit.h"

#include "console_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reads a DIALOGEX template's font: size in points, weight, italic, face.
// Layout: version 1, 0xFFFF, help id, extended style, style, item count,
// x, y, cx, cy, menu, class, title, then (with DS_SETFONT) the font.
bool ReadTemplateFont(const BYTE* data, DWORD size, LOGFONTW* font, int* points) {
  const WORD* words = reinterpret_cast<const WORD*>(data);
  const size_t count = size / sizeof(WORD);
  if (count < 13 || words[0] != 1 || words[1] != 0xFFFF) return false;
  DWORD style = 0;
  std::memcpy(&style, data + 12, sizeof style);
  if ((style & DS_SETFONT) == 0) return false;
  size_t at = 13;  // after x, y, cx, cy
  // Menu and class: 0, 0xFFFF + ordinal, or a string; then the title.
  for (int field = 0; field < 3; ++field) {
    if (at >= count) return false;
    if (field < 2 && words[at] == 0xFFFF) {
      at += 2;
      continue;
    }
    while (at < count && words[at] != 0) ++at;
    ++at;
  }
  if (at + 3 > count) return false;
  *points = words[at];
  font->lfWeight = words[at + 1];
  font->lfItalic = static_cast<BYTE>(words[at + 2] & 0xFF);
  at += 3;
  size_t length = 0;
  while (at + length < count && words[at + length] != 0) ++length;
  if (at + length >= count || length >= LF_FACESIZE) return false;
  std::memcpy(font->lfFaceName, words + at, length * sizeof(WCHAR));
  font->lfFaceName[length] = L'\0';
  return true;
}

struct Measured {
  bool measured;  // a text control with a text
  bool shortened; // the control shortens its text with "..." on purpose
  UINT format;    // DrawText flags the control draws with
  RECT room;      // where its text may go
};

// How a control draws its text, from its class and style (as user32 does).
Measured HowDrawn(HWND control) {
  Measured how = {false, false, DT_EXPANDTABS, {0, 0, 0, 0}};
  wchar_t className[64] = {0};
  GetClassNameW(control, className, 64);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  GetClientRect(control, &how.room);
  if (lstrcmpiW(className, L"Static") == 0) {
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE &&
        type != SS_LEFTNOWORDWRAP) {
      return how;  // a picture, icon or frame
    }
    how.measured = true;
    how.format |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
    if (style & SS_NOPREFIX) how.format |= DT_NOPREFIX;
    how.shortened = (style & SS_ELLIPSISMASK) != 0;
    return how;
  }
  if (lstrcmpiW(className, L"Button") == 0) {
    const LONG type = style & BS_TYPEMASK;
    how.measured = true;
    how.format |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    if (type == BS_GROUPBOX) {
      InflateRect(&how.room, -7, 0);  // the frame's corner on either side
    } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      InflateRect(&how.room, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    } else {
      how.room.left += GetSystemMetrics(SM_CXMENUCHECK) + 4;  // check box or radio mark
    }
  }
  return how;
}

// The font a control is drawn with: its own when WM_GETFONT gives one this
// process can read, else the fallback.
HFONT ControlFont(HWND control, HFONT fallback, HFONT* made) {
  DWORD_PTR answer = 0;
  LOGFONTW font;
  if (SendMessageTimeoutW(control, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 200, &answer) && answer != 0 &&
      GetObjectW(reinterpret_cast<HFONT>(answer), sizeof font, &font) == sizeof font) {
    *made = CreateFontIndirectW(&font);
    if (*made) return *made;
  }
  return fallback;
}

std::wstring WindowText(HWND control) {
  int length = GetWindowTextLengthW(control);
  std::vector<wchar_t> buffer(static_cast<size_t>(length > 0 ? length : 0) + 2, L'\0');
  int copied = GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

struct FitContext {
  HWND parent;
  HFONT font;
  int cut;
};

BOOL CALLBACK MeasureControl(HWND control, LPARAM param) {
  FitContext* context = reinterpret_cast<FitContext*>(param);
  if (GetParent(control) != context->parent || !IsWindowVisible(control)) return TRUE;
  Measured how = HowDrawn(control);
  const std::wstring text = WindowText(control);
  if (!how.measured || text.empty()) return TRUE;

  HFONT made = nullptr;
  HFONT font = ControlFont(control, context->font, &made);
  HDC dc = GetDC(control);
  if (!dc) dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  const LONG width = how.room.right - how.room.left;
  const LONG height = how.room.bottom - how.room.top;
  RECT needed = {0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, how.format | DT_CALCRECT);
  // A wrapped text's width on one line: what the control would need to
  // show it without wrapping (reported when it does not fit).
  RECT oneLine = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &oneLine,
            (how.format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  if (made) DeleteObject(made);

  // A control shows at least its first line, even when it is a little lower
  // than the font's line; a text needing more lines than it holds is cut.
  const LONG neededWidth = needed.right - needed.left;
  const LONG neededHeight = needed.bottom - needed.top;
  const LONG lines = height > metrics.tmHeight ? height : metrics.tmHeight;
  const bool fits = neededWidth <= width && neededHeight <= lines;
  const char* verdict = fits ? "fits" : how.shortened ? "shortened" : "CUT";
  const LONG shownWidth = fits ? neededWidth : std::max(neededWidth, oneLine.right - oneLine.left);
  if (!fits && !how.shortened) ++context->cut;

  wchar_t className[64] = {0};
  GetClassNameW(control, className, 64);
  char figures[96];
  std::snprintf(figures, sizeof figures, "%d\t%s\t%ldx%ld\t%ldx%ld\t%s\t", GetDlgCtrlID(control),
                ToUtf8(className).c_str(), shownWidth, neededHeight, width, height, verdict);
  PrintLine(figures + ToUtf8(text));
  return TRUE;
}

}  // namespace

HFONT DialogTemplateFont(const std::wstring& module, int dialog) {
  HMODULE image = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!image) {
    std::fprintf(stderr, "ui_automation: cannot load %s\n", ToUtf8(module).c_str());
    return nullptr;
  }
  HFONT made = nullptr;
  HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(dialog), MAKEINTRESOURCEW(5));  // RT_DIALOG
  HGLOBAL loaded = resource ? LoadResource(image, resource) : nullptr;
  const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  LOGFONTW font = {};
  int points = 0;
  if (data && ReadTemplateFont(data, SizeofResource(image, resource), &font, &points)) {
    HDC screen = GetDC(nullptr);
    font.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    made = CreateFontIndirectW(&font);
  } else {
    std::fprintf(stderr, "ui_automation: no dialog %d with a font in %s\n", dialog, ToUtf8(module).c_str());
  }
  FreeLibrary(image);
  return made;
}

HFONT MessageBoxFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

int CheckTextsFit(HWND window, HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  wchar_t face[LF_FACESIZE] = {0};
  GetTextFaceW(screen, LF_FACESIZE, face);
  TEXTMETRICW metrics;
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  char head[64];
  std::snprintf(head, sizeof head, "# font height %ld, average width %ld: ", metrics.tmHeight,
                metrics.tmAveCharWidth);
  PrintLine(head + ToUtf8(face));

  FitContext context = {window, font, 0};
  EnumChildWindows(window, MeasureControl, reinterpret_cast<LPARAM>(&context));
  DeleteObject(font);
  return context.cut == 0 ? 0 : kTextDoesNotFit;
}
