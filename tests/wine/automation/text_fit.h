// The text-fit check of the UI helper: does every static text and button of
// a window show its whole text in the font it is drawn with?
#ifndef TSUMIKI_TESTS_WINE_AUTOMATION_TEXT_FIT_H
#define TSUMIKI_TESTS_WINE_AUTOMATION_TEXT_FIT_H

#include <windows.h>

#include <string>

// Exit code of the fit command when a text does not fit.
const int kTextDoesNotFit = 3;

// The font a dialog built from template <dialog id> of <module> gets, made
// as the dialog manager makes it (point size at the screen's LOGPIXELSY,
// weight, italic, face); null with a message on stderr when there is none.
HFONT DialogTemplateFont(const std::wstring& module, int dialog);

// The font message boxes draw their text and buttons with.
HFONT MessageBoxFont();

// Measures every static text and button of <window>, one line each on
// stdout ("id, class, needed WxH, room WxH, fits|CUT|shortened, text"; a
// text that does not fit needs its width on one line and its height as
// wrapped); returns 0 when all fit, kTextDoesNotFit otherwise. A control that
// answers WM_GETFONT with a font this process can read is measured in that
// font, any other in <font> (a font handle of another process cannot be
// read). Takes ownership of <font>.
int CheckTextsFit(HWND window, HFONT font);

#endif
