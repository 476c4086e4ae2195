/* The hand-over between a terminal host and the plug-in windows drawn by the terminal
 * backend: what a Windows message loop does for a window's keys and paints, done by hand.
 *
 * The host owns the terminal: it calls initscr (ncursesw), reads every key and draws its own
 * screen. The backend, linked into the plug-in's shared library, shares the process's one
 * ncurses and draws the plug-in's windows over the host's screen. The host finds these
 * functions with dlsym in the library it loaded, as it finds the four plg exports.
 *
 * The host's loop, once per key:
 *   host paints its screen into stdscr; tvtermPaint(); refresh(); key = read a key;
 *   if (!tvtermKey(key)) the host handles the key itself.
 * A click that tvtermKey delivers may run the Find command, which calls the host's eight
 * functions and may open a modal message box. The box runs a loop of its own inside
 * tvtermKey, which repaints through TvTermHost.paint and reads keys through
 * TvTermHost.readKey until the box is closed, so the host must not assume that tvtermKey
 * returns at once. None of these functions lets an exception out.
 *
 * The backend starts colours when the terminal has them and uses colour pairs 1 to 3; the host
 * draws in the terminal's default colours and attributes (reverse video for its selection). */
#ifndef TVF_UI_TERMINAL_TERMINALHOST_H
#define TVF_UI_TERMINAL_TERMINALHOST_H

#ifdef __cplusplus
extern "C" {
#endif

/* One character cell stands for this many pixels: windows keep their places and sizes in
 * pixels (as the form description gives them) and are drawn on the cells they cover. The
 * host reports its main window's rectangle on the same scale, so that a window placed beside
 * the main window's right edge lands beside the terminal's right edge. */
#define TVTERM_CELL_WIDTH_PX 5
#define TVTERM_CELL_HEIGHT_PX 13

/* Keys as the host hands them over: 0..255 a character in the ANSI code page (Windows-1252;
 * 9 Tab, 10 or 13 Enter, 27 Esc, 127 or KEY_BACKSPACE Backspace), or an ncurses KEY_ code
 * (KEY_BTAB, KEY_LEFT, KEY_RESIZE, ...). TVTERM_KEY_ALT is ORed in when Alt was held (an Esc
 * that the terminal sent right before the key). */
#define TVTERM_KEY_ALT 0x40000000

typedef struct TvTermHost {
  /* Draws the host's whole screen into stdscr, without refreshing. */
  void (*paint)(void* context);
  /* Waits for and returns the next key, encoded as above. */
  int (*readKey)(void* context);
  void* context;
} TvTermHost;

/* Connects the backend to the host's terminal; call once after initscr and before the first
 * plgShow. The structure is copied. Without it windows are not drawn and a message box
 * closes at once, as if answered. */
void tvtermAttach(const TvTermHost* host);

/* Offers a key to the visible plug-in window that has the focus; 1 when it took the key, 0
 * when the host should handle it (no window visible, or a key the window has no use for). */
int tvtermKey(int key);

/* Draws the visible plug-in windows over what the host drew, the one with the focus last.
 * Returns 1 and leaves the terminal's cursor at the focused control (the caret in the phrase
 * box, the mark of a check box, the caption of a button), 0 when no window is shown, or its
 * focused control is off the screen. */
int tvtermPaint(void);

/* Where the keys go now, so that the host's key hints can follow it. */
#define TVTERM_FOCUS_NONE 0   /* no plug-in window is shown: every key is the host's */
#define TVTERM_FOCUS_TEXT 1   /* a text box (the phrase box): typing edits it */
#define TVTERM_FOCUS_CHECK 2  /* a check box: Space ticks it */
#define TVTERM_FOCUS_BUTTON 3 /* a button: Enter or Space presses it */
#define TVTERM_FOCUS_OTHER 4  /* a window is shown, its focus on none of those */
#define TVTERM_FOCUS_BOX 5    /* a message box is open: Enter, Esc or Space closes it */
int tvtermFocus(void);

/* 1 when a visible plug-in window covers the screen cell, 0 otherwise: the host scrolls a
 * hit to where the search window does not hide it. */
int tvtermCovers(int row, int column);

#ifdef __cplusplus
}
#endif

#endif
