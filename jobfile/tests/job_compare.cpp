/*
 * Compares two jobs field by field so that a failure names each differing member instead of
 * stopping at the first. Scalars, strings and value arrays go through EXPECT_EQ, which prints both
 * sides. The raw record arrays use a plain equality check, so a mismatch reports only the field
 * name.
 */
#include "job_compare.h"

#include <gtest/gtest.h>

namespace jobfile_test {

// e is the expected job and a the actual one; gtest messages label the two sides in that order.
void ExpectSameJob(const jobfile::TJob& e, const jobfile::TJob& a) {
// #name turns the argument into a string, so a failure reads, for example, "field Lens".
#define JOB_FIELD(name) EXPECT_EQ(e.name, a.name) << "field " #name
  JOB_FIELD(FileName);
  JOB_FIELD(Version);
  JOB_FIELD(VersionIndex);
  JOB_FIELD(ScanTableKind);
  JOB_FIELD(Name);
  JOB_FIELD(Time);
  JOB_FIELD(Date);
  JOB_FIELD(CreatedBy);
  JOB_FIELD(LastModifiedBy);
  JOB_FIELD(Application);
  JOB_FIELD(Description);
  JOB_FIELD(StartX);
  JOB_FIELD(LengthX);
  JOB_FIELD(StartY);
  JOB_FIELD(WidthY);
  JOB_FIELD(Points);
  JOB_FIELD(PointsX);
  JOB_FIELD(PointsY);
  JOB_FIELD(Power);
  JOB_FIELD(FinePower);
  JOB_FIELD(Frequency);
  JOB_FIELD(NScans);
  JOB_FIELD(PowerGradient);
  JOB_FIELD(ChangePower);
  JOB_FIELD(BestMeasurement);
  JOB_FIELD(DistanceMax);
  JOB_FIELD(DistanceMin);
  JOB_FIELD(DataFlags);
  JOB_FIELD(VelocityRate);
  JOB_FIELD(ScanMode);
  JOB_FIELD(Lens);
  JOB_FIELD(Units);
  JOB_FIELD(Protection);
  JOB_FIELD(Password);
  JOB_FIELD(RawFlags);
  JOB_FIELD(Calibration);
  JOB_FIELD(SaveSignal);
  JOB_FIELD(ProbeType);
  JOB_FIELD(ProbeSN);
  JOB_FIELD(ProbeSNText);
  JOB_FIELD(RadiusFactor);
  JOB_FIELD(ZFactor);
  JOB_FIELD(MacroEnabled);
  JOB_FIELD(MacroFileName);
  JOB_FIELD(ScanPath);
  JOB_FIELD(DeliveryMode);
  JOB_FIELD(StepX);
  JOB_FIELD(StepY);
  JOB_FIELD(AutoPower);
  JOB_FIELD(PowerDivisor);
  JOB_FIELD(TotalDown);
  JOB_FIELD(TotalUp);
  JOB_FIELD(Saved);
  JOB_FIELD(Z);
  JOB_FIELD(Snr);
  JOB_FIELD(Total);
  JOB_FIELD(X);
  JOB_FIELD(Y);
  JOB_FIELD(LineData);
#undef JOB_FIELD
  // Raw records are 4 KB each: say which array differs, not every byte of it.
  EXPECT_TRUE(e.RawA == a.RawA) << "field RawA";
  // Same reasoning as RawA: only the field name is reported.
  EXPECT_TRUE(e.RawB == a.RawB) << "field RawB";
}

}  // namespace jobfile_test
