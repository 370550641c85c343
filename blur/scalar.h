// The portable box blur, one line at a time with exact integer division:
// the path for any radius (its entry, scalarBoxBlur, is in
// blur/entries.h), and the finisher for the rows and columns that the
// vector paths leave over (fewer than a full group of lanes).
#ifndef VARNATHE_BLUR_SCALAR_H
#define VARNATHE_BLUR_SCALAR_H

#include <cstdint>

// The horizontal pass over rows firstRow .. endRow - 1.
void scalarBlurRows(uint32_t* const* rows, int32_t width, int32_t firstRow, int32_t endRow,
                    int32_t radius);
// The vertical pass over columns firstColumn .. endColumn - 1.
void scalarBlurColumns(uint32_t* const* rows, int32_t height, int32_t firstColumn,
                       int32_t endColumn, int32_t radius);

#endif
