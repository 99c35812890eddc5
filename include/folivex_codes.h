/*
 * folivex_codes.h: what the library sends to the host window in wParam, with WM_CONVERT_NOTIFY
 * and WM_CONVERT_ERROR (folivex.h), and what each error code means. The library, the command's
 * explanations and the README's table all come from here. Plain C; nothing to link.
 */
#ifndef FOLIVEX_CODES_H
#define FOLIVEX_CODES_H

/* wParam of WM_CONVERT_NOTIFY. wParam is a 32-bit value: -1 travels as 0xFFFFFFFF. */
#define FV_NOTIFY_FILE_WRITTEN 0      /* a file was written; lParam points to its full path */
#define FV_NOTIFY_FINISHED 1          /* the conversion finished; lParam 1 */
#define FV_NOTIFY_NOTHING 0xFFFFFFFFu /* the conversion produced nothing; lParam 0 */

/* wParam of WM_CONVERT_ERROR (lParam 0). */
#define FV_ERROR_NOT_INSTALLED 100
#define FV_ERROR_START 101
#define FV_ERROR_RELEASE 102
#define FV_ERROR_OPEN 103
#define FV_ERROR_RANGE 104
#define FV_ERROR_SAVE 105
#define FV_ERROR_PASTE 106
#define FV_ERROR_PAGE_COUNT 107
#define FV_ERROR_CLOSE 108
#define FV_ERROR_RELEASE_WORD 109
#define FV_ERROR_VERSION 110
#define FV_ERROR_WHOLE_DOCUMENT 0xFFFFFFFFu

/*
 * Every error code with its meaning in one sentence, for a host that explains them:
 *   #define ROW(code, meaning) case code: return meaning;
 *   switch (code) { FV_ERROR_MEANINGS(ROW) }
 */
#define FV_ERROR_MEANINGS(ROW)                                                                    \
  ROW(FV_ERROR_NOT_INSTALLED,                                                                     \
      "no word processor is registered for Word documents, or it could not be started")           \
  ROW(FV_ERROR_START, "the word processor could not be connected, hidden or set up")              \
  ROW(FV_ERROR_RELEASE,                                                                           \
      "emptying the clipboard or quitting the word processor failed after the file")              \
  ROW(FV_ERROR_OPEN, "the opened document could not be found or connected in the word processor") \
  ROW(FV_ERROR_RANGE, "the first page asked for lies beyond the document's last page")            \
  ROW(FV_ERROR_SAVE, "a page could not be saved")                                                 \
  ROW(FV_ERROR_PASTE, "a page's content could not be pasted: that page has no file")              \
  ROW(FV_ERROR_PAGE_COUNT, "the document's page count was unavailable")                           \
  ROW(FV_ERROR_CLOSE, "a page document could not be closed")                                      \
  ROW(FV_ERROR_RELEASE_WORD, "letting go of the word processor failed (after error 103 or 107)")  \
  ROW(FV_ERROR_VERSION, "no Office version (9.0 or 10.0) is registered for this user")            \
  ROW(FV_ERROR_WHOLE_DOCUMENT, "the whole-document conversion failed")

#endif /* FOLIVEX_CODES_H */
