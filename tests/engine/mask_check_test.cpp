// The mask check on its own: what it measures of a design that meets its
// mask, and each of the mask's limits missed by a little more than the
// tolerance.
#include "engine/mask_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/design_filter.hpp"

namespace iir {
namespace {

FilterRecord defaultDesign() {
  return designFilter(Approximation::Elliptic, FilterType::BandPass, {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L,
                      45);
}

TEST(MaskCheck, MeasuresAnEquirippleDesignAtItsLimits) {
  const FilterRecord r = defaultDesign();
  ASSERT_FALSE(r.refused());
  const MaskMeasure m = measureMask(r);
  EXPECT_TRUE(meetsMask(r, m));
  // Elliptic: the pass band ripples between 0 and Ap, the stop band reaches
  // its least loss somewhere past the edges, never below Aa.
  EXPECT_NEAR(m.passLoss, 0.1L, 1e-3L);
  EXPECT_NEAR(m.leastLoss, 0, 1e-3L);
  EXPECT_GE(m.stopLoss, 45 - kMaskToleranceDb);
  EXPECT_LE(m.stopLoss, r.achievedAttenuation + kMaskToleranceDb);
  EXPECT_NEAR(m.edgeLoss, r.achievedAttenuation, kMaskToleranceDb);
}

TEST(MaskCheck, EachLimitMissedByTwiceTheToleranceFails) {
  const FilterRecord r = defaultDesign();
  ASSERT_FALSE(r.refused());
  const MaskMeasure m = measureMask(r);
  ASSERT_TRUE(meetsMask(r, m));
  constexpr Real miss = 2 * kMaskToleranceDb;

  MaskMeasure gain = m;  // a pass band with gain above 1
  gain.leastLoss = -miss;
  EXPECT_FALSE(meetsMask(r, gain));
  MaskMeasure pass = m;
  pass.passLoss = r.spec.ap + miss;
  EXPECT_FALSE(meetsMask(r, pass));
  MaskMeasure stop = m;
  stop.stopLoss = r.spec.aa - miss;
  EXPECT_FALSE(meetsMask(r, stop));
  MaskMeasure edge = m;  // the reported attenuation is not the loss at the edges
  edge.edgeLoss = r.achievedAttenuation + miss;
  EXPECT_FALSE(meetsMask(r, edge));
  edge.edgeLoss = r.achievedAttenuation - miss;
  EXPECT_FALSE(meetsMask(r, edge));

  // The same faults in the cascade itself, measured.
  FilterRecord lifted = r;  // section 0's numerator raised by 0.05 dB
  for (int slot : {kNum0, kNum1, kNum2}) lifted.sections[0][slot] *= std::pow(10.0L, 0.05L / 20);
  const MaskMeasure liftedMeasure = measureMask(lifted);
  EXPECT_LT(liftedMeasure.leastLoss, -0.04L);
  EXPECT_FALSE(meetsMask(lifted, liftedMeasure));
  FilterRecord stricter = r;  // a mask the design was not made for
  stricter.spec.ap = m.passLoss - miss;
  EXPECT_FALSE(meetsMask(stricter, measureMask(stricter)));
  stricter = r;
  stricter.spec.aa = m.stopLoss + miss;
  EXPECT_FALSE(meetsMask(stricter, measureMask(stricter)));
  FilterRecord broken = r;  // a NaN never passes
  broken.sections[1][kDen1] = std::numeric_limits<Real>::quiet_NaN();
  EXPECT_FALSE(meetsMask(broken, measureMask(broken)));
}

}  // namespace
}  // namespace iir
