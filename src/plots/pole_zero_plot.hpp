// Poles and zeros of a cascade in the z-plane: the quantised sections beside
// the exact ones, so that the drift a short word causes can be seen.
#pragma once

#include <string>
#include <vector>

#include "gfx/canvas.hpp"
#include "plots/cascade_polynomials.hpp"

namespace iir::plots {

inline constexpr std::string_view kPoleZeroTitle = "НУЛИ И ПОЛЮСЫ ФИЛЬТРА";
inline constexpr std::string_view kPoleZeroYCaption = "Im z";
inline constexpr std::string_view kPoleZeroXCaption = "Re z";

enum class RootKind { Zero, Pole };

struct CascadeRoot {
  RootKind kind;
  int section;  // 0-based, as the reports number the sections
  Root z;
};

// Zeros then poles of every section, in section order.
std::vector<CascadeRoot> cascadeRoots(const std::vector<SectionPolynomials>& cascade);

// Half the height of the plotted square of the z-plane: 1.25 while every
// root lies within 1.2 of the origin (the unit circle and a margin), else
// enough for the farthest root in steps of 0.25, but at most 5; roots beyond
// are clipped. aspect is the plot area's width over its height: the real
// axis spans aspect times the imaginary one, so the circle stays round.
Real poleZeroRadius(const std::vector<CascadeRoot>& roots, Real aspect);

// The page: linear frame over the z-plane, the unit circle, the exact roots
// as large light green marks and the quantised ones as small white marks over
// them (× a pole, ○ a zero), and a legend naming the word length. Finished.
void drawPoleZeroPage(gfx::Canvas& canvas, const std::vector<CascadeRoot>& quantised,
                      const std::vector<CascadeRoot>& exact, int wordLength);

// The colours of the marks.
inline constexpr std::uint8_t kQuantisedColour = gfx::kWhite;
inline constexpr std::uint8_t kExactColour = gfx::kLightGreen;

}  // namespace iir::plots
