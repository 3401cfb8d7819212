#pragma once

#include <cstdint>

namespace metrics::sums {

// The inner loops of PSNR and SSIM for samples of at most 12 bits, in two builds of the
// same plain loops: one for any x86-64 processor and one for processors with AVX2, which
// does twice the work an instruction. Every sum is of integers, and the SSIM of each
// window is computed in the same order in both, so the two give the same results to the
// last bit (tests/metrics checks it).
enum class Path { plain, avx2 };

// AVX2 when this processor has it.
Path fastest();

// The sum of the squared differences of `count` samples.
uint64_t squaredDifferences(const uint16_t* a, const uint16_t* b, int count, Path path);

// The sums of the 4 x 4 blocks of one row of blocks: `rowsA` and `rowsB` are the four rows
// of each plane, `blocks` blocks from their start. 32-bit sums are exact up to 12-bit
// samples, and so are those of a window of 2 x 2 blocks.
struct BlockSums {
    int32_t* a;         // of a's samples
    int32_t* b;         // of b's
    int32_t* squares;   // of a² + b²
    int32_t* products;  // of a·b
};
void blockSums(const uint16_t* const rowsA[4], const uint16_t* const rowsB[4], int blocks,
               const BlockSums& out, Path path);

// The SSIM of each window of 2 x 2 blocks, `windows` of them, from the block sums of the
// row of blocks above and of the one below (the first window's blocks are 0 and 1).
void windowSsims(const BlockSums& above, const BlockSums& below, int windows, double maxValue,
                 double* out, Path path);

}  // namespace metrics::sums
