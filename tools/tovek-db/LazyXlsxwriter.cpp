// The spreadsheet library, loaded when export-xlsx first calls it (see LazyLibrary.h): with the
// compression and cryptography libraries it needs in turn, loading it took more than a
// millisecond of the start of every other command.
#include "LazyLibrary.h"

#include <xlsxwriter.h>

#define TOVEK_XLSX(result, name, parameters, arguments) \
    TOVEK_LAZY("libxlsxwriter.so.4", result, name, parameters, arguments)

extern "C" {

TOVEK_XLSX(lxw_workbook*, workbook_new_opt, (const char* filename, lxw_workbook_options* options),
           (filename, options))
TOVEK_XLSX(lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
TOVEK_XLSX(lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* name),
           (workbook, name))
TOVEK_XLSX(lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook))
TOVEK_XLSX(void, format_set_bold, (lxw_format * format), (format))
TOVEK_XLSX(void, format_set_num_format, (lxw_format * format, const char* numberFormat),
           (format, numberFormat))
TOVEK_XLSX(void, worksheet_freeze_panes, (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col),
           (sheet, row, col))
TOVEK_XLSX(lxw_error, worksheet_set_column,
           (lxw_worksheet * sheet, lxw_col_t first, lxw_col_t last, double width,
            lxw_format* format),
           (sheet, first, last, width, format))
TOVEK_XLSX(lxw_error, worksheet_write_string,
           (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, const char* text,
            lxw_format* format),
           (sheet, row, col, text, format))
TOVEK_XLSX(lxw_error, worksheet_write_number,
           (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
           (sheet, row, col, number, format))
TOVEK_XLSX(lxw_error, worksheet_write_datetime,
           (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, lxw_datetime* when,
            lxw_format* format),
           (sheet, row, col, when, format))
TOVEK_XLSX(char*, lxw_strerror, (lxw_error error), (error))

}  // extern "C"
