// SPDX-License-Identifier: MIT
#include "sim/temperature_drift.h"

#include <cmath>
#include <numbers>

namespace sim {
namespace {

constexpr double kDriftSwing = 4.0;
constexpr double kDriftPeriodUs = 120e6;

}  // namespace

// At t_us = 0 this gives 22, a quarter period later (30,000,000) about 26, and at 90,000,000 about
// 18.
double DriftCelsius(std::uint64_t t_us) {
  return kDriftMiddleCelsius + kDriftSwing * std::sin(2.0 * std::numbers::pi *
                                                      static_cast<double>(t_us) / kDriftPeriodUs);
}

}  // namespace sim
