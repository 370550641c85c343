// Column blocks for any lane type: count x count words of count rows, moved
// between the rows and `count` vectors (vector k holding column k, lane j
// from row j). Sse2Lanes and Avx2Lanes take these from here, so that the
// loops exist once and each lane type gives only its load, store and
// in-register transpose.
#ifndef VARNATHE_SPRITE_LANE_COLUMNS_H
#define VARNATHE_SPRITE_LANE_COLUMNS_H

#include <cstdint>

namespace {

// Lanes derives from ColumnBlocks<Lanes> and provides count, Vector, load,
// store and transpose (of count vectors in place).
template <typename Lanes>
struct ColumnBlocks {
    // Columns column .. column + count - 1 of rows[0] .. rows[count - 1]:
    // columns[k] holds column + k, lane j from rows[j].
    template <typename Vector>
    static void loadColumns(uint32_t* const* rows, int32_t column, Vector* columns) {
        for (int k = 0; k < Lanes::count; ++k) {
            columns[k] = Lanes::load(rows[k] + column);
        }
        Lanes::transpose(columns);
    }
    // The reverse of loadColumns (columns is overwritten).
    template <typename Vector>
    static void storeColumns(uint32_t* const* rows, int32_t column, Vector* columns) {
        Lanes::transpose(columns);
        for (int k = 0; k < Lanes::count; ++k) {
            Lanes::store(rows[k] + column, columns[k]);
        }
    }
    // Transposes the count x count words at columns column .. column +
    // count - 1 of rows[0] .. rows[count - 1] in place.
    static void transposeBlock(uint32_t* const* rows, int32_t column) {
        typename Lanes::Vector words[Lanes::count];
        loadColumns(rows, column, words);
        for (int k = 0; k < Lanes::count; ++k) {
            Lanes::store(rows[k] + column, words[k]);
        }
    }
};

}  // namespace

#endif
