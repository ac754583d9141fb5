#pragma once

// The 128-point complex transform of a 64-sample head partition, held in registers.
//
// At 64-sample calls the head's transform pair runs on every call: here it reads the
// two channels straight from where they lie (the first as the real parts, the second
// as the imaginary parts), keeps all 128 points in vector registers, and writes the
// spectrum straight into the convolution's blocks of 16 bins (16 real parts, then 16
// imaginary parts). The bins come out in bit-reversed order: the multiply-adds are
// bin by bin, so only the kernel's spectra must be in the same order, and they are
// made by the same forward().
//
// A real kernel's spectrum mirrors itself (bin N - k is the conjugate of bin k), and in
// bit-reversed order the mirror of a block is a whole block: the bins of block v are
// k = 16R m + r for one residue r (R blocks), and those of the mirror residue R - r
// sit in the mirror block in reversed lane order. So a kernel keeps only the first
// block of each mirror pair, and the spectra here store each pair's second block with
// its lanes reversed: lane by lane it then meets the conjugate of the first block's
// kernel. (Residues 0 and R / 2 mirror onto themselves; those blocks are kept whole.)
namespace HeadTransform
{
    constexpr int size = 128;
    constexpr int numBlocks = size / 16;

    // Blocks v and mirror (v) of a transform of 16 R points; first <= second.
    struct MirrorPair
    {
        int first, second;
    };

    // Pairs of the 128-point and the 512-point transforms, by their first blocks.
    constexpr int numHeadPairs = numBlocks / 2 + 1;
    constexpr int numLevelPairs = 512 / 32 + 1;
    const MirrorPair* headPairs() noexcept;
    const MirrorPair* levelPairs() noexcept;

    // Whether the active instruction-set path (CpuPath) has the vector registers
    // (AVX-512) that hold all 128 points; elsewhere FFTW's transform is faster and the
    // head keeps to it. The transforms below run on every path all the same (each
    // path's build is tested against the portable one).
    bool isFast() noexcept;

    // Forward transform (unscaled) of re + i im, where re[v] and im[v] point to points
    // 16v .. 16v + 15; points from validLength on count as zero. im may be null (all
    // zero). Block b of the spectrum goes to out + b * outStride.
    void forward (const float* const* re, const float* const* im, int validLength,
                  float* out, int outStride) noexcept;

    // y = t + x h, bin by bin (block b of x at b * xStride, of t at b * 32; h holds the
    // first blocks of the mirror pairs only, pair s at s * hStride), then the inverse
    // transform (unscaled: a forward and inverse pair multiplies by size). Only the
    // second half is kept: points 64 + i go to outRe[i] and outIm[i].
    void multiplyAddInverse (const float* x, int xStride, const float* h, int hStride, const float* t,
                             float* outRe, float* outIm) noexcept;

    // The 512-point transforms of the 256-sample level that follows a 64-sample head,
    // in the same way: two stages over the vectors, then four 128-point transforms in
    // registers (bins bit-reversed over all 512).
    constexpr int levelSize = 512;

    // As forward(), with re[v] and im[v] for v < 32.
    void forwardLevel (const float* const* re, const float* const* im, int validLength,
                       float* out, int outStride) noexcept;

    // Inverse (unscaled) of the 32 blocks at y, one after the other; points 256 + i go
    // to outRe[i] and outIm[i].
    void inverseLevel (const float* y, float* outRe, float* outIm) noexcept;
}
