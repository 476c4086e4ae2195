/* The window system of the headless backend as plain C functions, exported from the shared
 * library, for hosts that drive the plug-in's window from outside (as a Windows host would with
 * window messages). Handles are the 32-bit values plgShow and plgGetWinHandle return.
 *
 * Results: 1 for done, 0 for "no such window or control" (or the wrong kind of control), unless
 * stated otherwise. No function lets an exception out. Strings are NUL-terminated 8-bit text;
 * a function that fills a buffer writes at most size - 1 characters and a NUL, and returns the
 * full length of the text (so a caller can retry with a larger buffer), or -1. */
#ifndef TVF_HEADLESS_WINDOW_SYSTEM_H
#define TVF_HEADLESS_WINDOW_SYSTEM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A control of the window by its name ("edSearch", "bFind", ...); 0 when there is none. */
uint32_t hwsFindControl(uint32_t window, const char* name);

/* The memo's text (lines joined by CR LF) as if the user had typed it. */
int32_t hwsSetMemoText(uint32_t memo, const char* text);
/* The memo's text, or a control's caption. */
int32_t hwsGetText(uint32_t control, char* buffer, int32_t size);
int32_t hwsSetChecked(uint32_t checkBox, int32_t checked);
/* 1 checked, 0 unchecked, -1 no such check box. */
int32_t hwsGetChecked(uint32_t checkBox);
/* A click on a button (runs its click handler; any dialogs it shows are recorded). */
int32_t hwsClick(uint32_t control);
/* The close button of the window's caption. */
int32_t hwsPressClose(uint32_t window);
/* The user dragging the window's border to this outer size. */
int32_t hwsResize(uint32_t window, int32_t width, int32_t height);

/* 1 visible, 0 hidden or no such window. */
int32_t hwsIsVisible(uint32_t window);
/* The outer rectangle: left, top, right, bottom. */
int32_t hwsGetWindowRect(uint32_t window, int32_t rect[4]);
/* A control's bounds in its parent's client area: left, top, width, height; for the window itself
 * its client area (0, 0, width, height). */
int32_t hwsGetControlBounds(uint32_t control, int32_t bounds[4]);

/* Dialogs: 0 a plain message, 1 an error box. */
int32_t hwsDialogCount(void);
/* The dialog's kind, or -1; its title and text into the buffers (either may be null). */
int32_t hwsGetDialog(int32_t index, char* title, int32_t titleSize, char* text, int32_t textSize);
void hwsClearDialogs(void);
/* Called while each dialog is open; returning closes it with OK. Null switches it off. */
typedef void (*hwsDialogCallback)(int32_t kind, const char* title, const char* text, void* context);
void hwsSetDialogCallback(hwsDialogCallback callback, void* context);

#ifdef __cplusplus
}
#endif

#endif
