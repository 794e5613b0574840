// Screen hardcopy on an Epson ESC/P 8-pin dot-matrix printer.
//
// The page is sent in bands of eight pixel rows, one bit-image byte per pixel
// column (top pixel in the most significant bit), with the line spacing set to
// exactly eight dots so the bands join without gaps. Only the drawing prints:
// colours 0 (black) and 1 (the blue page background) stay white paper.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "gfx/canvas.hpp"

namespace iir::gfx {

// Receives the printer bytes; returns false when the write failed for good.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;
// Asked before every band; true stops the printout. Meant to read a waiting
// key, if any, and answer true for Esc only (other keys are read and dropped).
using StopRequested = std::function<bool()>;

enum class HardcopyResult { Complete, Stopped, WriteFailed };

// Bytes of one band whose top row is `top`: 1Bh 4Ch nL nH, one byte per
// column, then LF and 15 spaces (the left margin of the next band).
std::vector<std::uint8_t> hardcopyBand(const Canvas& canvas, int top);

// The whole printout: 1Bh 33h 18h, the bands for top = 0, 8, … while
// top < maxY, and 1Bh 32h. A stop between bands still sends the closing
// 1Bh 32h so the printer's line spacing is restored; a failed write ends at
// once.
HardcopyResult printHardcopy(const Canvas& canvas, const ByteSink& sink,
                             const StopRequested& stopRequested);

}  // namespace iir::gfx
