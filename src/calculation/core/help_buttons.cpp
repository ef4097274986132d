/*
 * Keeps one fixed table that ties each help picture to its topic, its list flag and the box its
 * window goes under. The table is built on the first call, and callers then share the same vector
 * by const reference. Topics may repeat: the three residual pressure pictures ask for one topic
 * and differ only in picture and anchor.
 */
#include "calculation/core/help_buttons.h"

namespace quella::calc {

const std::vector<HelpPicture>& HelpPictures()
{
    // Values follow the field order of HelpPicture, so the first flag means an array and the
    // second a list window: cmdMinDesiredDensity is a single control with a list, while the two
    // type group rows are both. Box names are matched as text, and "Miximum" is also the spelling
    // in navigation.cpp, so a rename has to cover both.
    static const std::vector<HelpPicture> pictures = {
        {"cmdCalculationMode", false, "CalculationDataCalculationMode", false, ""},
        {"cmdMinHMDResPress", false, "CalculationDataMinHMDPressure", false, "txtMinPressureAtHMDNode"},
        {"cmdMinDesiredDensity", false, "GPDMinDesiredDensity", true, "txtMinimumDesiredDensity"},
        {"cmdInflowResidualPressure1", false, "CalculationDataResidualPressure", false, "txtInflowResidualPressure1"},
        {"cmdInflowResidualPressure2", false, "CalculationDataResidualPressure", false, "txtInflowResidualPressure2"},
        {"cmdInflowResidualPressure3", false, "CalculationDataResidualPressure", false, "txtInflowResidualPressure3"},
        {"cmdImbalance", false, "CalculationDataNodalPressureImbalance", false, ""},
        {"cmdMaxNodePressImbalance", false, "CalculationDataMaximumNodePressureImbalance", false,
         "txtMaximumNodePressureImbalance"},
        {"cmdAverageNodalPressure", false, "CalculationDataAverageNodePressureImbalance", false,
         "txtAverageNodalPressure"},
        {"cmdOscillationDampingFactor", false, "CalculationDataOscillationDampingFactor", false, ""},
        {"cmdInitialDampingFactor", false, "CalculationDataInitialDampingFactor", false,
         "txtInitialOscillationDampingFactor"},
        {"cmdMinDampingFactor", false, "CalculationDataMinimumDampingFactor", false,
         "txtMinimumOscillationDampingFactor"},
        {"cmdOptions", false, "CalculationDataOptions", false, ""},
        {"cmdSizingMaxAllowVel", false, "CalculationDataMaximumAllowableWaterVelocity", false,
         "txtSizingMaximumAllowableWaterVelocity"},
        {"cmdSizingMaxAllowFrictionalLoss", false, "CalculationDataMaximumAllowableFrictionalLoss", false,
         "txtSizingMiximumAllowableFrictionalLoss"},
        {"cmdPipeSizingConstraintForTypeGroup", false, "PipeSizingConstraintForTypeGroup", false, ""},
        {"cmdSizingTypeGroupMin", true, "CalculationDataMinPipeSizingConstraintForTypeGroup", true,
         "txtSizingTypeGroupMin"},
        {"cmdSizingTypeGroupMax", true, "CalculationDataMaxPipeSizingConstraintForTypeGroup", true,
         "txtSizingTypeGroupMax"},
    };
    return pictures;
}

}  // namespace quella::calc
